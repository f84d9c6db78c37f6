#pragma once

#include "os/KeyEvent.h"

#include <cstdint>
#include <optional>

// Watches the whole keyboard, including keys typed into our own windows.
// Modifier keys (and Fn, where the keyboard reports it) arrive as
// flags-changed events carrying the flags after the change; every other key
// as key-down and key-up. Keys that we synthesise ourselves are not reported.
class KeyboardMonitor {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void flagsChanged(const KeyEvent& event) = 0;
        // True when the key was consumed: it then does not reach our own
        // window (other applications still get it).
        virtual bool keyDown(const KeyEvent& event) = 0;
        virtual void keyUp(const KeyEvent& event) = 0;
    };

    virtual ~KeyboardMonitor() = default;

    // Starts delivering events to the handler on the main thread; false when
    // the desktop offers no way to watch the keyboard.
    virtual bool start(Handler& handler) = 0;
    virtual void stop() = 0;

    // Takes an ordinary key away from every other window while we run:
    // pressed with the given modifier flags (or with further ones) it then
    // reaches no application, ours included, and is still reported here.
    // Empty gives back the key taken before. False when another program
    // already holds the key; nothing is taken then.
    virtual bool grabKey(std::optional<KeyEvent> key) = 0;

    // Whether the keyboard reports the Fn key at all (most PC keyboards
    // handle it in their firmware and send nothing); false until started.
    virtual bool reportsFnKey() const = 0;

    // The CGEventFlags of the modifiers held right now (our own injected
    // keys excluded); valid once started.
    virtual std::uint64_t currentModifierFlags() const = 0;
};
