#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class AppState;
class DictationHistory;
class Timer;
class TimerSource;

// Puts a past dictation into the window in front again: the last one
// ("Letztes Diktat einfügen", `talvinko --paste-last`) or one picked in the
// history. It waits a moment first, so that the panel or window that asked
// has gone and the user's window has the focus back.
class DictationReplay final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DictationReplay)

public:
    static constexpr std::chrono::milliseconds focusWait{300};

    DictationReplay(AppState& appState, DictationHistory& history, TimerSource& timers, QObject* parent = nullptr);
    ~DictationReplay() override;

    void pasteLast();
    void paste(const QString& text);

signals:
    // Nothing was pasted: one German sentence why.
    void refused(const QString& message);

private:
    AppState& m_appState;
    DictationHistory& m_history;
    std::unique_ptr<Timer> m_timer;
};
