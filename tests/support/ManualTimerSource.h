#pragma once

#include "core/TimerSource.h"

#include <memory>
#include <vector>

// Virtual time for tests: timers fire only inside advance(), in time order,
// each at its due time (a repeating timer as often as it is due).
class ManualTimerSource final : public TimerSource {
public:
    ManualTimerSource();
    ~ManualTimerSource() override;

    std::unique_ptr<Timer> createTimer() override;
    std::chrono::milliseconds now() const override { return m_now; }

    void advance(std::chrono::milliseconds by);
    // Number of timers that are running now.
    int activeTimers() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::chrono::milliseconds m_now{0};
};
