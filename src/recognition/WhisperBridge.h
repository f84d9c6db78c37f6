#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct whisper_context;

// Owns one whisper.cpp context: loads a ggml model file and runs full
// transcriptions on it. Not thread-safe: the caller serialises every call,
// destruction included (WhisperContext does so on its queue).
class WhisperBridge {
public:
    // No bridge when the file is not a Whisper model (ModelFileFormat) or
    // the library cannot load it.
    static std::unique_ptr<WhisperBridge> create(const QString& modelPath);
    ~WhisperBridge();
    WhisperBridge(const WhisperBridge&) = delete;
    WhisperBridge& operator=(const WhisperBridge&) = delete;

    bool isLoaded() const { return m_ctx != nullptr; }

    // How whisper.cpp runs on this machine's processor (see
    // docs/recognition.md for the measurements behind it).
    // Flash attention, whisper.cpp's own default: faster on the CPU.
    static constexpr bool flashAttention = true;
    // One worker thread per physical core, at least 1 and at most 8: on an
    // idle machine, threads beyond the cores only hold the others up. While
    // other programs run, twice as many: the scheduler shares the cores out
    // per thread, so more threads get the recognition a fairer share.
    static constexpr int minThreads = 1;
    static constexpr int maxThreads = 8;
    static int threadCountFor(int physicalCores, int othersRunning = 0);
    // The cores this process may use, read once per process.
    static int physicalCores();
    // threadCountFor this machine at this moment (a small file read).
    static int threadCount();
    // Both engines want at least one second of 16 kHz audio: a shorter
    // input is copied into `storage`, padded with silence, and `samples`
    // points there. Returns the count to hand on.
    static std::int32_t padToOneSecond(const float*& samples, std::int32_t count, std::vector<float>& storage);

    // The trimmed text of all segments; empty when the model produced no
    // segment; none when nothing is loaded or the library reports a failure.
    // Inputs shorter than one second are zero-extended to 16000 samples.
    std::optional<QString> transcribe(const float* samples, std::int32_t count,
                                      const std::optional<QString>& language,
                                      const std::optional<QString>& initialPrompt,
                                      std::int32_t beamSize, float temperature);

private:
    explicit WhisperBridge(whisper_context* ctx);

    whisper_context* m_ctx;
};
