#pragma once

#include "CalibrationSentences.h"
#include "SentenceCategory.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <set>

// The reading exercise behind the calibration screen: German sentences, then
// sentences full of English terms, then free speech, each started and
// stopped with the record button. Its only outcome is the completion action.
// When the texts cannot be loaded the error is kept and the built-in set
// serves, so the exercise stays usable.
class CalibrationExercise final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalibrationExercise)

public:
    explicit CalibrationExercise(std::function<void()> onComplete, QObject* parent = nullptr);

    // Loads the texts from `path` (the application's resource by default).
    void load(const QString& path);

    SentenceCategory currentCategory() const { return m_currentCategory; }
    int currentSentenceIndex() const { return m_currentSentenceIndex; }
    bool isRecordingCalibration() const { return m_isRecordingCalibration; }
    const std::set<SentenceCategory>& completedCategories() const { return m_completedCategories; }
    const std::optional<CalibrationSentences>& sentences() const { return m_sentences; }
    const std::optional<QString>& loadError() const { return m_loadError; }

    // The sentences of a reading category; empty for free speech.
    QStringList sentencesOf(SentenceCategory category) const;
    // A record button is offered: texts are there and the current category
    // has something to read (free speech always has).
    bool hasRecordButton() const;
    bool isBackVisible() const;
    bool isFinishVisible() const;
    // "Satz 2 von 5".
    QString sentenceCounter() const;
    QString currentSentence() const;

    void pressRecord();
    void goBack();
    void finish();

signals:
    void changed();

private:
    void stepForward();

    std::function<void()> m_onComplete;
    SentenceCategory m_currentCategory = SentenceCategory::german;
    int m_currentSentenceIndex = 0;
    bool m_isRecordingCalibration = false;
    std::set<SentenceCategory> m_completedCategories;
    std::optional<CalibrationSentences> m_sentences;
    std::optional<QString> m_loadError;
};
