#include "X11Desktop.h"

#include <QThread>

X11Desktop::X11Desktop(TimerSource& timers, AudioInput& microphone, std::function<void()> showHelp)
    : m_ledger(timers)
    , m_keyboardMonitor(m_ledger)
    , m_eventPoster(m_ledger, timers, X11EventPoster::Timing{},
                    [](std::chrono::microseconds d) { QThread::usleep(static_cast<unsigned long>(d.count())); })
    , m_permissionProbe(microphone, std::move(showHelp))
{
}
