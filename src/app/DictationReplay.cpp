#include "DictationReplay.h"

#include "AppState.h"
#include "core/Timer.h"
#include "core/TimerSource.h"
#include "learning/DictationHistory.h"

DictationReplay::DictationReplay(AppState& appState, DictationHistory& history, TimerSource& timers, QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_history(history)
    , m_timer(timers.createTimer())
{
}

DictationReplay::~DictationReplay() = default;

void DictationReplay::pasteLast()
{
    const std::optional<QString> text = m_history.lastText();
    if (!text || text->isEmpty()) {
        emit refused(QStringLiteral("Es gibt noch kein Diktat, das eingefügt werden könnte."));
        return;
    }
    paste(*text);
}

void DictationReplay::paste(const QString& text)
{
    m_timer->start(focusWait, false, [this, text] {
        if (!m_appState.injectAgain(text))
            emit refused(QStringLiteral("Talvinko fügt gerade ein Diktat ein. Versuche es gleich noch einmal."));
    });
}
