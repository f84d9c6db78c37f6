#include "CalibrationExercise.h"

#include "CalibrationManager.h"

CalibrationExercise::CalibrationExercise(std::function<void()> onComplete, QObject* parent)
    : QObject(parent)
    , m_onComplete(std::move(onComplete))
{
}

void CalibrationExercise::load(const QString& path)
{
    auto result = CalibrationManager::loadSentences(path);
    if (auto* sentences = std::get_if<CalibrationSentences>(&result)) {
        m_sentences = std::move(*sentences);
        m_loadError.reset();
    } else {
        m_loadError = std::get<QString>(result);
        m_sentences = CalibrationSentences::builtIn();
    }
    emit changed();
}

QStringList CalibrationExercise::sentencesOf(SentenceCategory category) const
{
    if (!m_sentences)
        return {};
    switch (category) {
    case SentenceCategory::german:
        return m_sentences->german;
    case SentenceCategory::mixed:
        return m_sentences->mixed;
    case SentenceCategory::free:
        return {};
    }
    Q_UNREACHABLE();
}

bool CalibrationExercise::hasRecordButton() const
{
    if (!m_sentences)
        return false;
    return m_currentCategory == SentenceCategory::free || !sentencesOf(m_currentCategory).isEmpty();
}

bool CalibrationExercise::isBackVisible() const
{
    return !(m_currentCategory == SentenceCategory::german && m_currentSentenceIndex == 0);
}

bool CalibrationExercise::isFinishVisible() const
{
    return m_completedCategories.size() == SentenceCategories::allCases.size();
}

QString CalibrationExercise::sentenceCounter() const
{
    return QStringLiteral("Satz %1 von %2").arg(m_currentSentenceIndex + 1).arg(sentencesOf(m_currentCategory).size());
}

QString CalibrationExercise::currentSentence() const
{
    const QStringList list = sentencesOf(m_currentCategory);
    return m_currentSentenceIndex < list.size() ? list.at(m_currentSentenceIndex) : QString();
}

void CalibrationExercise::pressRecord()
{
    if (!hasRecordButton())
        return;
    if (!m_isRecordingCalibration) {
        m_isRecordingCalibration = true;
        emit changed();
        return;
    }
    m_isRecordingCalibration = false;
    stepForward();
    emit changed();
}

void CalibrationExercise::stepForward()
{
    if (m_currentCategory == SentenceCategory::free) {
        m_completedCategories.insert(SentenceCategory::free);
        return;
    }
    if (m_currentSentenceIndex + 1 >= sentencesOf(m_currentCategory).size()) {
        m_completedCategories.insert(m_currentCategory);
        if (const auto next = SentenceCategories::next(m_currentCategory)) {
            m_currentCategory = *next;
            m_currentSentenceIndex = 0;
        }
        return;
    }
    ++m_currentSentenceIndex;
}

void CalibrationExercise::goBack()
{
    if (m_currentSentenceIndex == 0) {
        const auto previous = SentenceCategories::previous(m_currentCategory);
        if (!previous)
            return;
        m_currentCategory = *previous;
        m_currentSentenceIndex = std::max(0, static_cast<int>(sentencesOf(m_currentCategory).size()) - 1);
    } else {
        --m_currentSentenceIndex;
    }
    emit changed();
}

void CalibrationExercise::finish()
{
    if (isFinishVisible() && m_onComplete)
        m_onComplete();
}
