#pragma once

#include "os/EventPoster.h"

#include <QList>

#include <cstdint>

class WaylandConnection;
struct zwp_virtual_keyboard_v1;

// Posts keys into the focused window through the compositor's virtual
// keyboard. The keyboard carries a keymap of our own: every key it sends
// and every character it types gets a keycode of its own there, so any
// Unicode text arrives as written whatever layout the user has. The
// keyboard stays on the seat for the program's lifetime (a keyboard that
// appears just before typing loses its first keys).
class VirtualKeyboardPoster final : public EventPoster {
public:
    explicit VirtualKeyboardPoster(WaylandConnection& connection);
    ~VirtualKeyboardPoster() override;
    VirtualKeyboardPoster(const VirtualKeyboardPoster&) = delete;
    VirtualKeyboardPoster& operator=(const VirtualKeyboardPoster&) = delete;

    bool isAvailable() const { return m_keyboard != nullptr; }
    void postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text) override;
    bool canPost() const override { return isAvailable(); }

    // The keymap (xkb text format) for these keysyms, each on its own
    // keycode from 9 on in the order given, with the modifier keys after.
    static QByteArray keymapFor(const QList<std::uint32_t>& keysyms);
    // The xkb modifier mask for macOS modifier flags.
    static std::uint32_t modifierMask(std::uint64_t flags);

private:
    // Makes sure the keymap has these keysyms, uploading a new one if not.
    void ensureKeysyms(const QList<std::uint32_t>& keysyms);
    void upload();
    void key(std::uint32_t keysym, bool down);
    void setModifiers(std::uint32_t mask);

    WaylandConnection& m_connection;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    QList<std::uint32_t> m_keysyms;
    std::uint32_t m_modifiers = 0;
    bool m_textKeyDown = false;
};
