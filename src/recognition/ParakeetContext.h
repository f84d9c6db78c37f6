#pragma once

#include "ParakeetBridge.h"
#include "SerialQueue.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

// A loaded Parakeet model and the serial queue every use of it runs on, as
// WhisperContext is for Whisper models (the same queue label): the bridge is
// created on the calling thread and destroyed on the queue after every job
// that was submitted before.
class ParakeetContext {
public:
    // No context when the model file cannot be loaded.
    static std::unique_ptr<ParakeetContext> create(const QString& modelPath);
    ~ParakeetContext();
    ParakeetContext(const ParakeetContext&) = delete;
    ParakeetContext& operator=(const ParakeetContext&) = delete;

    bool isLoaded() const { return m_bridge && m_bridge->isLoaded(); }

    // Runs the bridge's transcription on the queue; the caller waits.
    std::optional<QString> transcribe(std::span<const float> samples);

    // Runs a job with the bridge on the queue and waits until it has run; an
    // exception the job throws reaches the caller.
    void sync(const std::function<void(ParakeetBridge&)>& job);

private:
    explicit ParakeetContext(std::unique_ptr<ParakeetBridge> bridge);

    std::unique_ptr<ParakeetBridge> m_bridge;
    SerialQueue m_queue;
};
