#pragma once

#include "os/AudioInputDevice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AppSettings;
class AudioInput;
class VoiceActivityDetector;

// The "Kalibrierung" tab: the microphone, which voice detector runs, and the
// sensitivity (0.1 to 0.9 in steps of 0.05), applied at once to the running
// detector.
class CalibrationTabModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalibrationTabModel)

public:
    enum class Detector { neural, energy };

    static constexpr double sensitivityMinimum = 0.1;
    static constexpr double sensitivityMaximum = 0.9;
    static constexpr double sensitivityStep = 0.05;

    // Without a detector the status row is left out and a change is only stored.
    CalibrationTabModel(AppSettings& settings, VoiceActivityDetector* detector, AudioInput* audioInput = nullptr,
                        QObject* parent = nullptr);

    // "Systemstandard" first, then the microphones the sound server lists;
    // a chosen one that is gone stays in the list, marked as such.
    QStringList microphoneNames() const;
    int microphoneIndex() const;
    void setMicrophoneIndex(int index);
    // The tab is shown: ask the sound server again.
    void refreshMicrophones();

    std::optional<Detector> detector() const;
    static QString detectorText(Detector detector);

    double sensitivity() const;
    void setSensitivity(double sensitivity);
    // "%.2f", e.g. "0.50".
    QString sensitivityLabel() const;
    // The slider works in whole steps: 2 (0.10) ... 18 (0.90).
    static int stepsFor(double sensitivity);
    static double sensitivityFor(int steps);

signals:
    void changed();

private:
    AppSettings& m_settings;
    VoiceActivityDetector* m_detector;
    AudioInput* m_audioInput;
    QList<AudioInputDevice> m_microphones;
};
