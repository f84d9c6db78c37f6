#pragma once

#include "AudioError.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AudioCaptureDelegate;
class AudioInput;

// Records the default microphone while the push-to-talk key is held. The
// capture thread converts every block of the device's frames to 16 kHz mono
// float samples and posts it to the main thread, where the delegate gets it.
// Lives on the main thread; all calls come from there.
class AudioCaptureManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioCaptureManager)

public:
    // Frames the input hands over at most per block: 4096 frames are about
    // 85 ms at 48 kHz.
    static constexpr int kBlockFrames = 4096;

    // Why startCapture failed: a conversion error, or the input device's own
    // error message.
    using StartError = std::variant<AudioError, QString>;
    static QString describe(const StartError& error);

    // The input must outlive the capture. sampleRate is the target rate of
    // the blocks; the conversion works at 16000 Hz only, so any other value
    // makes startCapture fail with formatCreationFailed.
    explicit AudioCaptureManager(AudioInput& input, double sampleRate = 16000.0, QObject* parent = nullptr);
    ~AudioCaptureManager() override;

    double sampleRate() const { return m_sampleRate; }
    bool isRunning() const { return m_isRunning; }

    // Held weakly; set once, before the first start. Without a delegate the
    // blocks are discarded.
    void setDelegate(std::weak_ptr<AudioCaptureDelegate> delegate);

    // Does nothing when already running. On failure isRunning stays false and
    // the device is closed again.
    std::optional<StartError> startCapture();
    // Does nothing when not running. No block is delivered after this returns
    // that was not already posted.
    void stopCapture();

    // Whether the microphone may be used: a default input exists and can be
    // opened. Answers on the main thread, after this call has returned.
    void requestPermission(std::function<void(bool granted)> completion);

private:
    class Tap;

    AudioInput& m_input;
    double m_sampleRate;
    std::weak_ptr<AudioCaptureDelegate> m_delegate;
    bool m_isRunning = false;
};
