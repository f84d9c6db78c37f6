#include "CorrectionDetector.h"

#include "CorrectionDetectorDelegate.h"
#include "core/Timer.h"
#include "core/TimerSource.h"
#include "os/Pasteboard.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Each grapheme as a number, equal for equal graphemes: a single UTF-16 unit
// is its own value, longer clusters are numbered from 0x10000 on in clusters,
// which the texts compared share.
std::vector<int> graphemeCodes(const QString& text, QHash<QStringView, int>& clusters)
{
    std::vector<int> codes;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end >= 0; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).sliced(start, end - start);
        if (cluster.size() == 1) {
            codes.push_back(cluster.front().unicode());
        } else {
            int code = clusters.value(cluster, -1);
            if (code < 0) {
                code = 0x10000 + int(clusters.size());
                clusters.insert(cluster, code);
            }
            codes.push_back(code);
        }
        start = end;
    }
    return codes;
}

// Levenshtein distance restricted to the diagonal band |i - j| <= k (Ukkonen):
// exact when the distance is at most k, else k + 1. Every path through a
// cell outside the band costs more than k.
qsizetype bandedDistance(const std::vector<int>& x, const std::vector<int>& y, qsizetype k)
{
    const auto m = qsizetype(x.size());
    const auto n = qsizetype(y.size());
    const qsizetype beyond = k + 1;
    if (std::abs(m - n) > k)
        return beyond;
    std::vector<qsizetype> previous(size_t(n) + 1, beyond);
    std::vector<qsizetype> current(size_t(n) + 1, beyond);
    for (qsizetype j = 0; j <= std::min(n, k); ++j)
        previous[size_t(j)] = j;
    for (qsizetype i = 1; i <= m; ++i) {
        const qsizetype lo = std::max<qsizetype>(1, i - k);
        const qsizetype hi = std::min(n, i + k);
        current[size_t(lo - 1)] = lo == 1 && i <= k ? i : beyond;
        qsizetype rowMinimum = current[size_t(lo - 1)];
        for (qsizetype j = lo; j <= hi; ++j) {
            const qsizetype substitution = previous[size_t(j - 1)] + (x[size_t(i - 1)] == y[size_t(j - 1)] ? 0 : 1);
            const qsizetype cell
                = std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1, substitution, beyond});
            current[size_t(j)] = cell;
            rowMinimum = std::min(rowMinimum, cell);
        }
        if (hi < n)
            current[size_t(hi + 1)] = beyond;
        // Distances never shrink from one row to the next.
        if (rowMinimum > k)
            return beyond;
        std::swap(previous, current);
    }
    return previous[size_t(n)];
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
    if (const auto delegate = m_delegate.lock())
        delegate->correctionReported(dictated, edited);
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
    if (!isCorrection(injected, *copied))
        return;
    // Stop first: a delegate may start a new window right away.
    stopMonitoring();
    deliver(derivePairs(injected, *copied));
}

bool CorrectionDetector::isCorrection(const QString& injected, const QString& copied) const
{
    // The distance is at least the difference in length, so similarity is at
    // most shorter / longer. A text has no more characters than UTF-16 units,
    // so the text with fewer units is counted in full and the other only as
    // far as it could still be similar enough: a huge copy after a short
    // dictation is dismissed after reading a few hundred characters of it.
    const bool injectedIsShorter = injected.size() <= copied.size();
    const QString& shorter = injectedIsShorter ? injected : copied;
    const QString& longer = injectedIsShorter ? copied : injected;
    const qsizetype shorterCount = characterCount(shorter);
    const auto enough = qsizetype(std::floor(double(shorterCount) / m_similarityThreshold)) + 1;
    const qsizetype longerCount = characterCount(longer, enough);
    if (longerCount >= enough)
        return false;
    const qsizetype n = std::max(shorterCount, longerCount);
    if (double(std::min(shorterCount, longerCount)) / double(n) < m_similarityThreshold)
        return false;
    const auto similarityOf = [n](qsizetype d) { return 1.0 - double(d) / double(n); };
    // The largest distance that still reaches the threshold, found with the
    // very expression the decision uses so that rounding cannot differ.
    auto bound = std::clamp(qsizetype(std::floor((1.0 - m_similarityThreshold) * double(n))), qsizetype(0), n);
    while (bound < n && similarityOf(bound + 1) >= m_similarityThreshold)
        ++bound;
    while (bound > 0 && similarityOf(bound) < m_similarityThreshold)
        --bound;
    const double similarity = similarityOf(editDistance(injected, copied, bound));
    return similarity >= m_similarityThreshold && similarity < 1.0;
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

qsizetype CorrectionDetector::characterCount(const QString& text, qsizetype limit)
{
    // The boundary finder analyses all of its text up front, so a huge text is
    // read through growing prefixes. The boundaries before a prefix's end are
    // the whole text's: whether a boundary falls between two characters does
    // not depend on anything after them.
    qsizetype prefix = limit < text.size() ? limit + 1 : text.size();
    for (;; prefix = std::min(text.size(), 2 * prefix)) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), prefix);
        qsizetype count = 0;
        while (finder.toNextBoundary() >= 0)
            ++count;
        if (prefix == text.size())
            return std::min(count, limit);
        // The prefix's end is a boundary of its own.
        if (count - 1 >= limit)
            return limit;
    }
}

qsizetype CorrectionDetector::editDistance(const QString& a, const QString& b, qsizetype bound)
{
    QHash<QStringView, int> clusters;
    const std::vector<int> x = graphemeCodes(a, clusters);
    const std::vector<int> y = graphemeCodes(b, clusters);
    const auto longest = qsizetype(std::max(x.size(), y.size()));
    // The distance never exceeds the longer length; a near copy has a small
    // one, found in a narrow band. Widening the band by doubling costs at
    // most twice the last, sufficient band.
    const qsizetype limit = std::min(bound, longest);
    const qsizetype lengthDifference = std::abs(qsizetype(x.size()) - qsizetype(y.size()));
    for (qsizetype k = std::min(limit, std::max<qsizetype>(16, lengthDifference));; k = std::min(limit, 2 * k)) {
        const qsizetype d = bandedDistance(x, y, k);
        if (d <= k || k == limit)
            return d;
    }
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
