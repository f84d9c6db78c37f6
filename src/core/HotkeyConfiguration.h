#pragma once

#include <cstdint>

// A push-to-talk key as macOS virtual key code plus the CGEventFlags bits
// that must be held with it. These codes stay our data model on every
// platform; the OS layer translates native key events into them.
struct HotkeyConfiguration {
    static constexpr std::uint16_t fnKeyCode = 63;

    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;

    friend bool operator==(const HotkeyConfiguration&, const HotkeyConfiguration&) = default;
};
