#include "InjectedKeyLedger.h"

#include <algorithm>

InjectedKeyLedger::InjectedKeyLedger(const TimerSource& clock)
    : m_clock(clock)
{
}

void InjectedKeyLedger::noteInjected(int keycode, bool press)
{
    expire();
    m_entries.push_back({keycode, press, m_clock.now()});
}

bool InjectedKeyLedger::takeInjected(int keycode, bool press)
{
    expire();
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& e) { return e.keycode == keycode && e.press == press; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return true;
}

void InjectedKeyLedger::expire()
{
    const auto now = m_clock.now();
    while (!m_entries.empty() && now - m_entries.front().at > lifetime)
        m_entries.pop_front();
}
