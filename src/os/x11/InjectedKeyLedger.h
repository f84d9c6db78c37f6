#pragma once

#include "core/TimerSource.h"

#include <chrono>
#include <deque>
#include <vector>

// Remembers the X key events we synthesise, so the keyboard monitor can tell
// them from the user's: XInput2 reports XTest keys like real ones, and a
// letter hotkey would otherwise trigger itself while we type.
class InjectedKeyLedger {
public:
    // An injected key whose echo has not arrived within this time is
    // forgotten (nobody listens, or the server dropped it).
    static constexpr std::chrono::milliseconds lifetime{3000};

    explicit InjectedKeyLedger(const TimerSource& clock);

    void noteInjected(int keycode, bool press);
    // True (and forgets it) when this event is one we injected.
    bool takeInjected(int keycode, bool press);

    // Keycodes the push-to-talk grab takes: a key we press on one of them
    // would reach our own grab instead of the window in front.
    void setGrabbedKeycodes(std::vector<int> keycodes) { m_grabbed = std::move(keycodes); }
    const std::vector<int>& grabbedKeycodes() const { return m_grabbed; }

private:
    struct Entry {
        int keycode;
        bool press;
        std::chrono::milliseconds at;
    };
    void expire();

    const TimerSource& m_clock;
    std::deque<Entry> m_entries;
    std::vector<int> m_grabbed;
};
