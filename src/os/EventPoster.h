#pragma once

#include <QString>

#include <cstdint>

// Sends synthetic keyboard events to the focused window.
class EventPoster {
public:
    virtual ~EventPoster() = default;

    // One key event: macOS virtual key code and CGEventFlags modifiers. A
    // key-down with a non-empty text types that text (UTF-16, any script)
    // instead of the key; the key-up that follows it then sends nothing.
    virtual void postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text) = 0;
    // Whether keys posted now reach the desktop: false while the desktop
    // has not granted us its keyboard.
    virtual bool canPost() const { return true; }
};
