#include "CalibrationTabModel.h"

#include "audio/VoiceActivityDetector.h"
#include "core/AppSettings.h"

#include <cmath>

CalibrationTabModel::CalibrationTabModel(AppSettings& settings, VoiceActivityDetector* detector, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_detector(detector)
{
    connect(&m_settings, &AppSettings::vadSensitivityChanged, this, &CalibrationTabModel::changed);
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
    // The same rule as at start-up: the value itself for the neural model,
    // 5 % of it for the energy formula.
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
