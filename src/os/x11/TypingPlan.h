#pragma once

#include <QString>

#include <string>
#include <vector>

// Which key to press for each character of a text, worked out from a
// snapshot of the keyboard mapping: a key of the layout (with Shift when the
// character sits on the second level), or none, meaning the character needs
// a spare keycode bound to it for the press. Kept apart from the X calls
// that carry it out, so it is testable without a server.
class TypingPlan {
public:
    struct Keymap {
        int minKeycode = 8;
        int keysymsPerKeycode = 0;
        std::vector<unsigned long> keysyms; // keysymsPerKeycode per keycode from minKeycode on
    };

    struct Step {
        unsigned long keysym = 0;
        int keycode = 0; // 0: no key of the layout types it
        bool shift = false;
        friend bool operator==(const Step&, const Step&) = default;
    };

    // The keysym that types a code point; 0 for control characters that
    // have no key (newline, tab and backspace do).
    static unsigned long keysymFor(char32_t codePoint);
    static std::vector<Step> plan(const std::u32string& text, const Keymap& keymap);
    // Keycodes without any keysym, free to be bound temporarily.
    static std::vector<int> spareKeycodes(const Keymap& keymap);
};
