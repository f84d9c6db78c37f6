#include "CorrectionDetector.h"

#include "CorrectionDetectorDelegate.h"
#include "core/Timer.h"
#include "core/TimerSource.h"
#include "os/Pasteboard.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

std::vector<QStringView> graphemes(const QString& text)
{
    std::vector<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        result.push_back(QStringView(text).sliced(start, end - start));
        start = end;
    }
    return result;
}

} // namespace

CorrectionDetector::CorrectionDetector(Pasteboard& pasteboard, TimerSource& timers)
    : m_pasteboard(pasteboard)
    , m_timers(timers)
    , m_monitoringTimer(timers.createTimer())
    , m_clipboardPollTimer(timers.createTimer())
{
}

CorrectionDetector::~CorrectionDetector() = default;

void CorrectionDetector::startMonitoring(const QString& injectedText)
{
    m_lastInjectedText = injectedText;
    m_injectionTimestamp = m_timers.now();
    m_lastClipboardChangeCount = m_pasteboard.changeCount();
    m_monitoringTimer->stop();
    m_clipboardPollTimer->stop();
    // The timers belong to this object and die with it, so their callbacks
    // never outlive it.
    m_monitoringTimer->start(m_detectionWindow, false, [this] { stopMonitoring(); });
    m_clipboardPollTimer->start(pollInterval, true, [this] { poll(); });
}

void CorrectionDetector::stopMonitoring()
{
    m_monitoringTimer->stop();
    m_clipboardPollTimer->stop();
    m_lastInjectedText.reset();
    m_injectionTimestamp.reset();
}

void CorrectionDetector::reportCorrection(const QString& dictated, const QString& edited)
{
    if (dictated == edited)
        return;
    stopMonitoring();
    deliver({{dictated, edited}});
}

void CorrectionDetector::ignoreChangesThrough(long long changeCount)
{
    m_lastClipboardChangeCount = std::max(m_lastClipboardChangeCount, changeCount);
}

void CorrectionDetector::poll()
{
    const long long changeCount = m_pasteboard.changeCount();
    if (changeCount <= m_lastClipboardChangeCount)
        return;
    m_lastClipboardChangeCount = changeCount;
    if (!m_lastInjectedText)
        return;
    const std::optional<QString> copied = m_pasteboard.string();
    if (!copied || copied->isEmpty() || *copied == *m_lastInjectedText)
        return;
    const QString injected = *m_lastInjectedText;
    const qsizetype injectedLength = characterCount(injected);
    const qsizetype copiedLength = characterCount(*copied);
    const qsizetype n = std::max(injectedLength, copiedLength);
    // The distance is at least the difference in length, so similarity is at
    // most shorter / longer; this spares the quadratic distance for a large
    // unrelated copy.
    if (double(std::min(injectedLength, copiedLength)) / double(n) < m_similarityThreshold)
        return;
    const double similarity = 1.0 - double(editDistance(injected, *copied)) / double(n);
    if (similarity < m_similarityThreshold || similarity >= 1.0)
        return;
    // Stop first: a delegate may start a new window right away.
    stopMonitoring();
    deliver(derivePairs(injected, *copied));
}

void CorrectionDetector::deliver(const QList<std::pair<QString, QString>>& pairs)
{
    for (const auto& [wrong, correct] : pairs) {
        const auto delegate = m_delegate.lock();
        if (!delegate)
            return;
        delegate->correctionDetected(wrong, correct);
    }
}

qsizetype CorrectionDetector::characterCount(const QString& text) { return qsizetype(graphemes(text).size()); }

qsizetype CorrectionDetector::editDistance(const QString& a, const QString& b)
{
    const std::vector<QStringView> x = graphemes(a);
    const std::vector<QStringView> y = graphemes(b);
    if (x.empty())
        return qsizetype(y.size());
    if (y.empty())
        return qsizetype(x.size());
    std::vector<qsizetype> previous(y.size() + 1);
    std::vector<qsizetype> current(y.size() + 1);
    std::iota(previous.begin(), previous.end(), qsizetype(0));
    for (size_t i = 1; i <= x.size(); ++i) {
        current[0] = qsizetype(i);
        for (size_t j = 1; j <= y.size(); ++j) {
            const qsizetype substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[y.size()];
}

QList<std::pair<QString, QString>> CorrectionDetector::derivePairs(const QString& wrong, const QString& correct)
{
    const QStringList wrongWords = wrong.split(u' ', Qt::SkipEmptyParts);
    const QStringList correctWords = correct.split(u' ', Qt::SkipEmptyParts);
    if (wrongWords.size() != correctWords.size())
        return {{wrong, correct}};
    QList<std::pair<QString, QString>> pairs;
    for (qsizetype i = 0; i < wrongWords.size(); ++i) {
        if (wrongWords[i] != correctWords[i])
            pairs.append({wrongWords[i], correctWords[i]});
    }
    return pairs;
}
