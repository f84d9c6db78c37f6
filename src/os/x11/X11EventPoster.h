#pragma once

#include "core/TimerSource.h"
#include "os/EventPoster.h"
#include "os/x11/InjectedKeyLedger.h"
#include "os/x11/TypingPlan.h"
#include "os/x11/X11Connection.h"

#include <QHash>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Posts key events with XTest into the focused window and types any Unicode
// text: characters the layout has are typed on their own keys (with Shift
// where needed); the others get a spare keycode bound to their keysym for
// the press. Clients re-read the keymap after every change and read a key
// wrongly when its keycode is rebound before they handled it, so the spare
// keycodes are used in turn, each press is given time to arrive, and the
// bindings are undone only a while after the last text.
class X11EventPoster final : public EventPoster {
public:
    using BlockingPause = std::function<void(std::chrono::microseconds)>;

    struct Timing {
        std::chrono::microseconds afterRebind{5000};
        std::chrono::microseconds afterSpareKey{5000};
        std::chrono::milliseconds restoreAfter{1000};
    };

    X11EventPoster(InjectedKeyLedger& ledger, TimerSource& timers, Timing timing, BlockingPause pause);
    ~X11EventPoster() override;
    X11EventPoster(const X11EventPoster&) = delete;
    X11EventPoster& operator=(const X11EventPoster&) = delete;

    bool isAvailable() const;
    void postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text) override;
    // The server's keyboard mapping right now; empty without a connection.
    static TypingPlan::Keymap currentKeymap(const X11Connection& connection);
    // Gives the spare keycodes their empty mapping back now.
    void restoreKeyboardMapping();

private:
    void typeText(const QString& text);
    void press(int keycode, bool down);
    std::vector<int> modifierKeycodes(std::uint64_t flags) const;

    InjectedKeyLedger& m_ledger;
    X11Connection m_connection;
    bool m_hasXTest = false;
    Timing m_timing;
    BlockingPause m_pause;
    std::unique_ptr<Timer> m_restoreTimer;
    QHash<int, unsigned long> m_bound; // spare keycode -> keysym we bound to it
    size_t m_nextSpare = 0;
    char16_t m_pendingHighSurrogate = 0;
    bool m_textKeyDown = false;
};
