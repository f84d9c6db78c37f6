#pragma once

#include <chrono>

// One animated number on the TimerSource clock: from one value to another
// over a duration with a timing curve, optionally back and forth forever.
// A tween is a value; asking it at a moment has no side effects, so the
// screens' animations run in virtual time in the tests.
class Tween {
public:
    // The timing curves of the desktop's animations (cubic Bézier curves).
    enum class Timing { linear, easeIn, easeOut, easeInEaseOut };

    // A value that does not move.
    explicit Tween(double value = 0.0);
    // From `from` to `to` in `duration`, starting at `start`.
    Tween(double from, double to, std::chrono::milliseconds start, std::chrono::milliseconds duration, Timing timing);

    // Runs from `from` to `to` and back again, each way in `duration`, endlessly.
    Tween& autoreversingForever();

    double valueAt(std::chrono::milliseconds now) const;
    // Whether the value still changes after `now`.
    bool isRunningAt(std::chrono::milliseconds now) const;
    double target() const { return m_to; }

private:
    double m_from;
    double m_to;
    std::chrono::milliseconds m_start{0};
    std::chrono::milliseconds m_duration{0};
    Timing m_timing = Timing::linear;
    bool m_forever = false;
};
