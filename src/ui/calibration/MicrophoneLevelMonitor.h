#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AudioCaptureManager;
class AudioInput;
class Timer;
class TimerSource;

// The live level of the microphone Talvinko dictates from, while the
// calibration records: min(5 × RMS, 1) per block, as the overlay shows it.
// When nothing but silence (or nothing at all) arrives for three seconds it
// says so, since a wrong microphone is the usual reason.
class MicrophoneLevelMonitor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MicrophoneLevelMonitor)

public:
    static constexpr std::chrono::milliseconds silenceTimeout {3000};
    // Below this level (an RMS of about -54 dBFS) a block counts as silence;
    // a working microphone in a quiet room stays above it.
    static constexpr double silenceLevel = 0.01;

    // The input and the timers must outlive the monitor.
    MicrophoneLevelMonitor(AudioInput& input, TimerSource& timers, QObject* parent = nullptr);
    ~MicrophoneLevelMonitor() override;

    void start();
    void stop();
    bool isRunning() const;

    double level() const { return m_level; }
    bool isSilent() const { return m_isSilent; }
    // Why the microphone could not be opened.
    std::optional<QString> startError() const { return m_startError; }

    static double levelOf(const std::vector<float>& samples);

signals:
    void changed();

private:
    class Receiver;
    void receive(const std::vector<float>& samples);
    void armSilenceTimer();

    std::unique_ptr<AudioCaptureManager> m_capture;
    std::shared_ptr<Receiver> m_receiver;
    std::unique_ptr<Timer> m_silenceTimer;
    double m_level = 0.0;
    bool m_isSilent = false;
    // Logged once per recording.
    bool m_heardSignal = false;
    std::optional<QString> m_startError;
};
