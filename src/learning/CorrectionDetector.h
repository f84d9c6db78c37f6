#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

class CorrectionDetectorDelegate;
class Pasteboard;
class Timer;
class TimerSource;

// Learns from the user's own fixes: for a while after each injection it polls
// the clipboard, and a copied text that is similar to, but not the same as,
// the injected one is taken as its corrected version.
class CorrectionDetector {
public:
    CorrectionDetector(Pasteboard& pasteboard, TimerSource& timers);
    ~CorrectionDetector();
    CorrectionDetector(const CorrectionDetector&) = delete;
    CorrectionDetector& operator=(const CorrectionDetector&) = delete;

    // Held weakly: a delegate that has gone away simply receives nothing.
    void setDelegate(std::weak_ptr<CorrectionDetectorDelegate> delegate) { m_delegate = std::move(delegate); }

    // Starts (or restarts) the watch window for the text just injected.
    void startMonitoring(const QString& injectedText);
    void stopMonitoring();
    // A manual correction: reports the two whole texts when they differ (as
    // the user's instruction, not a sighting) and ends the window.
    void reportCorrection(const QString& dictated, const QString& edited);

    // Clipboard changes up to and including this change count were made by
    // us (the paste's restore of the previous content) and are not compared.
    void ignoreChangesThrough(long long changeCount);

    bool isMonitoring() const { return m_lastInjectedText.has_value(); }
    std::optional<QString> lastInjectedText() const { return m_lastInjectedText; }
    std::optional<std::chrono::milliseconds> injectionTimestamp() const { return m_injectionTimestamp; }

    std::chrono::milliseconds detectionWindow() const { return m_detectionWindow; }
    void setDetectionWindow(std::chrono::milliseconds window) { m_detectionWindow = window; }
    double similarityThreshold() const { return m_similarityThreshold; }

    static constexpr std::chrono::milliseconds pollInterval{500};

    // Levenshtein distance over user-perceived characters (grapheme clusters).
    // Exact when it is at most bound; otherwise some value above bound, found
    // in time proportional to the length times the distance (or the bound),
    // not to the product of the two lengths.
    static qsizetype editDistance(const QString& a, const QString& b,
                                  qsizetype bound = std::numeric_limits<qsizetype>::max());
    // The number of user-perceived characters, or limit if there are more;
    // the time it takes grows with the smaller of the two.
    static qsizetype characterCount(const QString& text, qsizetype limit = std::numeric_limits<qsizetype>::max());
    // The (wrong, correct) pairs of two texts: word by word when both have
    // the same number of space-separated words, else the two whole texts.
    static QList<std::pair<QString, QString>> derivePairs(const QString& wrong, const QString& correct);

private:
    void poll();
    // Whether copied is similar enough to injected to be its correction.
    bool isCorrection(const QString& injected, const QString& copied) const;
    void deliver(const QList<std::pair<QString, QString>>& pairs);

    Pasteboard& m_pasteboard;
    TimerSource& m_timers;
    std::weak_ptr<CorrectionDetectorDelegate> m_delegate;
    std::optional<QString> m_lastInjectedText;
    std::optional<std::chrono::milliseconds> m_injectionTimestamp;
    std::unique_ptr<Timer> m_monitoringTimer;
    std::unique_ptr<Timer> m_clipboardPollTimer;
    long long m_lastClipboardChangeCount = 0;
    std::chrono::milliseconds m_detectionWindow{15000};
    double m_similarityThreshold = 0.5;
};
