#pragma once

#include "NeuralVAD.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

struct OrtApi;
struct OrtEnv;
struct OrtSession;
struct OrtMemoryInfo;

// Runs the Silero voice activity model (ONNX, inputs "input" [1, n] float,
// "state" [2, 1, 128] float, "sr" int64; outputs "output", "stateN") through
// the ONNX Runtime C API, one window per call, keeping the model's recurrent
// state between calls. For one thread at a time.
class SileroVADBridge final : public NeuralVAD {
public:
    // None when any step of the set-up fails; the failure is logged.
    static std::unique_ptr<SileroVADBridge> create(const QString& modelPath);
    ~SileroVADBridge() override;

    SileroVADBridge(const SileroVADBridge&) = delete;
    SileroVADBridge& operator=(const SileroVADBridge&) = delete;

    float speechProbabilityForSamples(const float* samples, std::int32_t length) override;
    void resetState() override;

private:
    SileroVADBridge() = default;

    const OrtApi* m_api = nullptr;
    OrtEnv* m_env = nullptr;
    OrtSession* m_session = nullptr;
    OrtMemoryInfo* m_memoryInfo = nullptr;
    std::array<float, 256> m_state{};
    std::array<std::int64_t, 3> m_stateShape{2, 1, 128};
    std::int64_t m_sampleRate = 16000;
};
