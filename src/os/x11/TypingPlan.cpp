#include "TypingPlan.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <unordered_map>

unsigned long TypingPlan::keysymFor(char32_t codePoint)
{
    switch (codePoint) {
    case U'\n':
    case U'\r':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    default:
        break;
    }
    if (codePoint < 0x20 || codePoint == 0x7f)
        return 0;
    return xkb_utf32_to_keysym(static_cast<uint32_t>(codePoint));
}

std::vector<TypingPlan::Step> TypingPlan::plan(const std::u32string& text, const Keymap& keymap)
{
    struct Key {
        int keycode;
        bool shift;
    };
    std::unordered_map<unsigned long, Key> keys;
    const int per = keymap.keysymsPerKeycode;
    const int count = per > 0 ? static_cast<int>(keymap.keysyms.size()) / per : 0;
    // First levels first: a character on two keys is typed without Shift.
    for (int level = 0; level < std::min(per, 2); ++level) {
        for (int i = 0; i < count; ++i) {
            const unsigned long keysym = keymap.keysyms[static_cast<size_t>(i * per + level)];
            if (keysym != NoSymbol)
                keys.try_emplace(keysym, Key{keymap.minKeycode + i, level == 1});
        }
    }

    std::vector<Step> steps;
    steps.reserve(text.size());
    for (char32_t c : text) {
        const unsigned long keysym = keysymFor(c);
        if (keysym == 0)
            continue;
        const auto it = keys.find(keysym);
        if (it != keys.end())
            steps.push_back({keysym, it->second.keycode, it->second.shift});
        else
            steps.push_back({keysym, 0, false});
    }
    return steps;
}

std::vector<int> TypingPlan::spareKeycodes(const Keymap& keymap)
{
    std::vector<int> spare;
    const int per = keymap.keysymsPerKeycode;
    if (per <= 0)
        return spare;
    const int count = static_cast<int>(keymap.keysyms.size()) / per;
    for (int i = 0; i < count; ++i) {
        bool empty = true;
        for (int j = 0; j < per && empty; ++j)
            empty = keymap.keysyms[static_cast<size_t>(i * per + j)] == NoSymbol;
        if (empty)
            spare.push_back(keymap.minKeycode + i);
    }
    return spare;
}
