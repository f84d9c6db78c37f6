#pragma once

#include "os/KeyboardMonitor.h"

#include <set>

// A keyboard the test presses keys on; counts starts and stops, and keeps
// the key it was asked to grab (keys in heldElsewhere cannot be grabbed).
class FakeKeyboardMonitor final : public KeyboardMonitor {
public:
    bool start(Handler& handler) override
    {
        ++starts;
        if (!available)
            return false;
        m_handler = &handler;
        return true;
    }
    void stop() override
    {
        ++stops;
        m_handler = nullptr;
    }

    bool grabKey(std::optional<KeyEvent> key) override
    {
        ++grabRequests;
        grabbed.reset();
        if (key && heldElsewhere.contains(key->keyCode))
            return false;
        grabbed = key;
        return true;
    }

    bool reportsFnKey() const override { return hasFnKey && m_handler != nullptr; }
    std::uint64_t currentModifierFlags() const override { return m_flags; }

    bool installed() const { return m_handler != nullptr; }
    void flagsChanged(std::uint16_t code, std::uint64_t flags)
    {
        m_flags = flags;
        if (m_handler)
            m_handler->flagsChanged({code, flags});
    }
    bool keyDown(std::uint16_t code, std::uint64_t flags = 0)
    {
        return m_handler && m_handler->keyDown({code, flags});
    }
    void keyUp(std::uint16_t code, std::uint64_t flags = 0)
    {
        if (m_handler)
            m_handler->keyUp({code, flags});
    }

    bool available = true;
    bool hasFnKey = true;
    int starts = 0;
    int stops = 0;
    std::optional<KeyEvent> grabbed;
    std::set<std::uint16_t> heldElsewhere;
    int grabRequests = 0;

private:
    Handler* m_handler = nullptr;
    std::uint64_t m_flags = 0;
};
