#include "MicrophoneLevelMonitor.h"

#include "audio/AudioCaptureDelegate.h"
#include "audio/AudioCaptureManager.h"
#include "core/TimerSource.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcCalibration, "com.talvinko.app.Calibration")

class MicrophoneLevelMonitor::Receiver final : public AudioCaptureDelegate {
public:
    explicit Receiver(MicrophoneLevelMonitor& monitor)
        : m_monitor(monitor)
    {
    }
    void didCaptureSamples(std::vector<float> samples) override { m_monitor.receive(samples); }

private:
    MicrophoneLevelMonitor& m_monitor;
};

MicrophoneLevelMonitor::MicrophoneLevelMonitor(AudioInput& input, TimerSource& timers, QObject* parent)
    : QObject(parent)
    , m_capture(std::make_unique<AudioCaptureManager>(input))
    , m_receiver(std::make_shared<Receiver>(*this))
    , m_silenceTimer(timers.createTimer())
{
    m_capture->setDelegate(m_receiver);
}

MicrophoneLevelMonitor::~MicrophoneLevelMonitor()
{
    m_capture->stopCapture();
}

void MicrophoneLevelMonitor::start()
{
    if (m_capture->isRunning())
        return;
    m_level = 0.0;
    m_isSilent = false;
    m_heardSignal = false;
    m_startError.reset();
    if (const auto error = m_capture->startCapture()) {
        m_startError = AudioCaptureManager::describe(*error);
        m_isSilent = true;
        qCInfo(lcCalibration, "[Talvinko] Calibration microphone cannot start: %s", qUtf8Printable(*m_startError));
    } else {
        armSilenceTimer();
    }
    emit changed();
}

void MicrophoneLevelMonitor::stop()
{
    m_capture->stopCapture();
    m_silenceTimer->stop();
    m_level = 0.0;
    m_isSilent = false;
    emit changed();
}

bool MicrophoneLevelMonitor::isRunning() const
{
    return m_capture->isRunning();
}

double MicrophoneLevelMonitor::levelOf(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0;
    double sum = 0.0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return std::min(5.0 * std::sqrt(sum / static_cast<double>(samples.size())), 1.0);
}

void MicrophoneLevelMonitor::receive(const std::vector<float>& samples)
{
    if (!m_capture->isRunning())
        return;
    m_level = levelOf(samples);
    if (m_level >= silenceLevel && !m_heardSignal) {
        m_heardSignal = true;
        qCInfo(lcCalibration, "[Talvinko] Calibration microphone: signal (level %.2f)", m_level);
    }
    if (m_level >= silenceLevel) {
        m_isSilent = false;
        armSilenceTimer();
    }
    emit changed();
}

void MicrophoneLevelMonitor::armSilenceTimer()
{
    m_silenceTimer->start(silenceTimeout, false, [this] {
        m_isSilent = true;
        qCInfo(lcCalibration, "[Talvinko] Calibration microphone: silent for 3 s");
        emit changed();
    });
}
