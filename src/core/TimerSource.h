#pragma once

#include "Timer.h"

#include <chrono>
#include <memory>

// Makes timers and tells the time on the same clock.
class TimerSource {
public:
    virtual ~TimerSource() = default;

    virtual std::unique_ptr<Timer> createTimer() = 0;
    // Monotonic time since an arbitrary origin.
    virtual std::chrono::milliseconds now() const = 0;
};
