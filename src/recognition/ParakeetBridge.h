#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct parakeet_context;

// Owns one context of whisper.cpp's Parakeet TDT library: loads a ggml
// Parakeet model file and runs full transcriptions on it (greedy; the model
// takes no language and no prompt). Not thread-safe: the caller serialises
// every call, destruction included (ParakeetContext does so on its queue).
class ParakeetBridge {
public:
    // No bridge when the file is not a Parakeet model (ModelFileFormat) or
    // the library cannot load it.
    static std::unique_ptr<ParakeetBridge> create(const QString& modelPath);
    ~ParakeetBridge();
    ParakeetBridge(const ParakeetBridge&) = delete;
    ParakeetBridge& operator=(const ParakeetBridge&) = delete;

    bool isLoaded() const { return m_ctx != nullptr; }

    // The trimmed text of all segments; empty when the model heard nothing;
    // none when the library reports a failure. Inputs shorter than one second
    // are zero-extended to 16000 samples (the library's feature normalisation
    // needs a few frames, and with no samples at all it would reuse the
    // previous recording's).
    std::optional<QString> transcribe(const float* samples, std::int32_t count);

private:
    explicit ParakeetBridge(parakeet_context* ctx);

    parakeet_context* m_ctx;
};
