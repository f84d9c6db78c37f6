#include "CalibrationTabModel.h"

#include "audio/VoiceActivityDetector.h"
#include "core/AppSettings.h"
#include "os/AudioInput.h"

#include <algorithm>

#include <cmath>

CalibrationTabModel::CalibrationTabModel(AppSettings& settings, VoiceActivityDetector* detector,
                                         AudioInput* audioInput, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_detector(detector)
    , m_audioInput(audioInput)
{
    connect(&m_settings, &AppSettings::vadSensitivityChanged, this, &CalibrationTabModel::changed);
    connect(&m_settings, &AppSettings::microphoneDeviceChanged, this, &CalibrationTabModel::changed);
}

void CalibrationTabModel::refreshMicrophones()
{
    m_microphones = m_audioInput ? m_audioInput->inputDevices() : QList<AudioInputDevice>();
    const QString chosen = m_settings.microphoneDevice();
    const bool present = std::any_of(m_microphones.begin(), m_microphones.end(),
                                     [&](const AudioInputDevice& device) { return device.id == chosen; });
    if (!chosen.isEmpty() && !present)
        m_microphones.append({chosen, chosen + QStringLiteral(" (nicht verbunden)")});
    emit changed();
}

QStringList CalibrationTabModel::microphoneNames() const
{
    QStringList names{QStringLiteral("Systemstandard")};
    for (const AudioInputDevice& device : m_microphones)
        names.append(device.description);
    return names;
}

int CalibrationTabModel::microphoneIndex() const
{
    const QString chosen = m_settings.microphoneDevice();
    for (int i = 0; i < m_microphones.size(); ++i) {
        if (!chosen.isEmpty() && m_microphones[i].id == chosen)
            return i + 1;
    }
    return 0;
}

void CalibrationTabModel::setMicrophoneIndex(int index)
{
    if (index < 0 || index > m_microphones.size())
        return;
    m_settings.setMicrophoneDevice(index == 0 ? QString() : m_microphones[index - 1].id);
}

std::optional<CalibrationTabModel::Detector> CalibrationTabModel::detector() const
{
    if (!m_detector)
        return std::nullopt;
    return m_detector->sileroVAD() ? Detector::neural : Detector::energy;
}

QString CalibrationTabModel::detectorText(Detector detector)
{
    return detector == Detector::neural ? QStringLiteral("Silero VAD (Neural)")
                                        : QStringLiteral("Energiebasiert (Fallback)");
}

double CalibrationTabModel::sensitivity() const
{
    return m_settings.vadSensitivity();
}

void CalibrationTabModel::setSensitivity(double sensitivity)
{
    const auto value = static_cast<float>(sensitivity);
    m_settings.setVadSensitivity(value);
    // The same rule as at start-up (VoiceActivityDetector::applySensitivity).
    if (m_detector)
        m_detector->applySensitivity(value);
}

QString CalibrationTabModel::sensitivityLabel() const
{
    return QString::asprintf("%.2f", sensitivity());
}

int CalibrationTabModel::stepsFor(double sensitivity)
{
    return static_cast<int>(std::lround(sensitivity / sensitivityStep));
}

double CalibrationTabModel::sensitivityFor(int steps)
{
    return steps * sensitivityStep;
}
