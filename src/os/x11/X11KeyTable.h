#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The one table between X keysyms and macOS virtual key codes. Keys are
// matched by the keysym of their first level, so a German Z key is "Z"
// wherever the layout puts it. Keys the table does not know get a code of
// their own, unmappedBase plus the X keycode, which stays stable for the
// session and is shown as "Taste <code>".
class X11KeyTable {
public:
    static constexpr std::uint16_t unmappedBase = 1000;

    // For modifier keys (and Fn): which flags they set while held.
    struct Modifier {
        std::uint64_t flag;
        std::uint64_t deviceFlag;
        bool toggles; // Caps Lock: the flag follows the lock, not the key
    };

    static std::optional<std::uint16_t> macKeyCode(unsigned long keysym);
    static std::optional<Modifier> modifier(unsigned long keysym);
    // The keysym that posts a macOS key code; 0 when the table has none.
    static unsigned long keysym(std::uint16_t macKeyCode);
    // That keysym's name ("F9", "Pause"), as desktops spell keys in their
    // shortcuts; empty when the table has none.
    static std::string keysymName(std::uint16_t macKeyCode);
};
