#pragma once

#include "TimerSource.h"

#include <QElapsedTimer>

// Real timers on the Qt event loop of the calling thread.
class QtTimerSource final : public TimerSource {
public:
    QtTimerSource();

    std::unique_ptr<Timer> createTimer() override;
    std::chrono::milliseconds now() const override;

private:
    QElapsedTimer m_clock;
};
