#include "ManualTimerSource.h"

#include <algorithm>
#include <functional>
#include <limits>

class ManualTimer;

struct ManualTimerSource::State {
    std::vector<ManualTimer*> timers;
    std::chrono::milliseconds now{0};
    long long nextSequence = 0;
};

class ManualTimer final : public Timer {
public:
    explicit ManualTimer(std::shared_ptr<ManualTimerSource::State> state)
        : m_state(std::move(state))
    {
        m_state->timers.push_back(this);
    }
    ~ManualTimer() override { std::erase(m_state->timers, this); }

    void start(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) override
    {
        m_interval = std::max(interval, std::chrono::milliseconds(0));
        m_repeating = repeating;
        m_callback = std::move(callback);
        m_due = m_state->now + m_interval;
        m_sequence = m_state->nextSequence++;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    std::chrono::milliseconds m_due{0};
    long long m_sequence = 0;

    void fire()
    {
        if (m_repeating) {
            // A zero interval would fire forever at one instant.
            m_due += std::max(m_interval, std::chrono::milliseconds(1));
            m_sequence = m_state->nextSequence++;
        } else {
            m_active = false;
        }
        auto callback = m_callback; // the callback may destroy or restart us
        if (callback)
            callback();
    }

private:
    std::shared_ptr<ManualTimerSource::State> m_state;
    std::chrono::milliseconds m_interval{0};
    bool m_repeating = false;
    bool m_active = false;
    std::function<void()> m_callback;
};

ManualTimerSource::ManualTimerSource()
    : m_state(std::make_shared<State>())
{
}

ManualTimerSource::~ManualTimerSource() = default;

std::unique_ptr<Timer> ManualTimerSource::createTimer() { return std::make_unique<ManualTimer>(m_state); }

void ManualTimerSource::advance(std::chrono::milliseconds by)
{
    const auto end = m_now + by;
    for (;;) {
        ManualTimer* next = nullptr;
        for (ManualTimer* t : m_state->timers) {
            if (!t->isActive() || t->m_due > end)
                continue;
            if (!next || t->m_due < next->m_due || (t->m_due == next->m_due && t->m_sequence < next->m_sequence))
                next = t;
        }
        if (!next)
            break;
        m_now = std::max(m_now, next->m_due);
        m_state->now = m_now;
        next->fire();
    }
    m_now = end;
    m_state->now = m_now;
}

int ManualTimerSource::activeTimers() const
{
    return int(std::count_if(m_state->timers.begin(), m_state->timers.end(),
                             [](const ManualTimer* t) { return t->isActive(); }));
}
