#pragma once

#include "CalibrationExercise.h"
#include "CalibrationManager.h"

#include <QWidget>

#include <array>
#include <functional>

class MicrophoneLevelMonitor;
class QLabel;
class QProgressBar;
class QPushButton;

// The calibration screen: the reading exercise, and while a recording is
// on, the live level of the dictation microphone with a hint when it stays
// silent. Its logic lives in CalibrationExercise and MicrophoneLevelMonitor.
class CalibrationView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalibrationView)

public:
    // `levels` may be null (no meter); it must outlive the view.
    CalibrationView(std::function<void()> onComplete, MicrophoneLevelMonitor* levels,
                    const QString& resourcePath = CalibrationManager::resourcePath, QWidget* parent = nullptr);
    ~CalibrationView() override;

    // Where "Mikrofon wählen…" leads; without it the hint shows no button.
    void setOpenMicrophoneChoice(std::function<void()> action);

    CalibrationExercise& exercise() { return m_exercise; }

    // For tests and pictures.
    QPushButton* recordButton() const { return m_recordButton; }
    QPushButton* backButton() const { return m_backButton; }
    QPushButton* finishButton() const { return m_finishButton; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QLabel* silenceHint() const { return m_silenceHint; }
    QPushButton* microphoneChoiceButton() const { return m_microphoneButton; }
    QProgressBar* levelMeter() const { return m_levelMeter; }
    QLabel* categoryBadge(SentenceCategory category) const;
    QLabel* sentenceLabel() const { return m_sentenceLabel; }

    static inline const QString silenceText
        = QStringLiteral("Kein Signal vom Mikrofon – ist das richtige Mikrofon gewählt?");

private:
    void refresh();
    void refreshLevels();
    void styleBadge(QLabel& badge, SentenceCategory category);

    CalibrationExercise m_exercise;
    MicrophoneLevelMonitor* m_levels;
    std::function<void()> m_openMicrophoneChoice;

    std::array<QLabel*, 3> m_badges {};
    QLabel* m_errorLabel;
    QWidget* m_sentenceArea;
    QLabel* m_counterLabel;
    QLabel* m_sentenceLabel;
    QWidget* m_freeArea;
    QLabel* m_promptLabel;
    QPushButton* m_recordButton;
    QWidget* m_levelRow;
    QProgressBar* m_levelMeter;
    QLabel* m_silenceHint;
    QPushButton* m_microphoneButton;
    QPushButton* m_backButton;
    QPushButton* m_finishButton;
};
