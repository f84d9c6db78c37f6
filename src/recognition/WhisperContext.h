#pragma once

#include "SerialQueue.h"
#include "WhisperBridge.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

// A loaded model and the serial queue every use of it runs on: one worker
// thread named "com.talvinko.whisper" runs the submitted jobs one at a time,
// in the order they came. The bridge is created on the calling thread and
// destroyed on the queue after every job that was submitted before.
class WhisperContext {
public:
    static constexpr const char* queueLabel = "com.talvinko.whisper";

    // No context when the model file cannot be loaded.
    static std::unique_ptr<WhisperContext> create(const QString& modelPath);
    ~WhisperContext();
    WhisperContext(const WhisperContext&) = delete;
    WhisperContext& operator=(const WhisperContext&) = delete;

    bool isLoaded() const { return m_bridge && m_bridge->isLoaded(); }

    // Runs the bridge's transcription on the queue; the caller waits.
    std::optional<QString> transcribe(std::span<const float> samples, const std::optional<QString>& language,
                                      const std::optional<QString>& initialPrompt, int beamSize, float temperature);

    // Runs a job with the bridge on the queue and waits until it has run; an
    // exception the job throws reaches the caller.
    void sync(const std::function<void(WhisperBridge&)>& job);

private:
    explicit WhisperContext(std::unique_ptr<WhisperBridge> bridge);

    std::unique_ptr<WhisperBridge> m_bridge;
    SerialQueue m_queue;
};
