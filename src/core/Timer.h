#pragma once

#include <chrono>
#include <functional>

// A main-thread timer that components own instead of a QTimer, so tests can
// drive the 15 s windows, 3 s retries and 1/24 s pulses in virtual time.
// Destroying the timer cancels it.
class Timer {
public:
    virtual ~Timer() = default;

    // (Re)starts the timer; a running one is stopped first. The callback runs
    // on the main thread after each interval (once unless repeating).
    virtual void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};
