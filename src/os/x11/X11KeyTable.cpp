#include "X11KeyTable.h"

#include "os/KeyEvent.h"

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

#include <iterator>

namespace {

// XF86XK_Fn (the evdev KEY_FN keysym): the Fn key, where a keyboard reports it.
constexpr unsigned long fnKeysym = 0x100811d0;

struct Entry {
    unsigned long keysym;
    std::uint16_t macKeyCode;
};

// Where two keysyms share a code, the first one is what posting that code
// sends.
constexpr Entry entries[] = {
    {XK_a, 0}, {XK_s, 1}, {XK_d, 2}, {XK_f, 3}, {XK_h, 4}, {XK_g, 5}, {XK_z, 6}, {XK_x, 7}, {XK_c, 8}, {XK_v, 9},
    {XK_section, 10}, {XK_b, 11}, {XK_q, 12}, {XK_w, 13}, {XK_e, 14}, {XK_r, 15}, {XK_y, 16}, {XK_t, 17},
    {XK_1, 18}, {XK_2, 19}, {XK_3, 20}, {XK_4, 21}, {XK_6, 22}, {XK_5, 23}, {XK_equal, 24}, {XK_9, 25}, {XK_7, 26},
    {XK_minus, 27}, {XK_8, 28}, {XK_0, 29}, {XK_bracketright, 30}, {XK_o, 31}, {XK_u, 32}, {XK_bracketleft, 33},
    {XK_i, 34}, {XK_p, 35}, {XK_Return, 36}, {XK_l, 37}, {XK_j, 38}, {XK_apostrophe, 39}, {XK_k, 40},
    {XK_semicolon, 41}, {XK_backslash, 42}, {XK_comma, 43}, {XK_slash, 44}, {XK_n, 45}, {XK_m, 46},
    {XK_period, 47}, {XK_Tab, 48}, {XK_space, 49}, {XK_grave, 50}, {XK_BackSpace, 51}, {XK_Escape, 53},
    {XK_Super_R, 54}, {XK_Super_L, 55}, {XK_Shift_L, 56}, {XK_Caps_Lock, 57}, {XK_Alt_L, 58}, {XK_Meta_L, 58},
    {XK_Control_L, 59}, {XK_Shift_R, 60}, {XK_Alt_R, 61}, {XK_ISO_Level3_Shift, 61}, {XK_Meta_R, 61},
    {XK_Control_R, 62}, {fnKeysym, 63}, {XK_F17, 64}, {XK_KP_Decimal, 65}, {XK_KP_Multiply, 67}, {XK_KP_Add, 69},
    {XK_Num_Lock, 71}, {XK_KP_Divide, 75}, {XK_KP_Enter, 76}, {XK_KP_Subtract, 78}, {XK_F18, 79}, {XK_F19, 80},
    {XK_KP_Equal, 81}, {XK_KP_0, 82}, {XK_KP_1, 83}, {XK_KP_2, 84}, {XK_KP_3, 85}, {XK_KP_4, 86}, {XK_KP_5, 87},
    {XK_KP_6, 88}, {XK_KP_7, 89}, {XK_F20, 90}, {XK_KP_8, 91}, {XK_KP_9, 92}, {XK_F5, 96}, {XK_F6, 97},
    {XK_F7, 98}, {XK_F3, 99}, {XK_F8, 100}, {XK_F9, 101}, {XK_F11, 103},
    // Apple keyboards put F13 to F15 where PC keyboards have Print,
    // Scroll Lock and Pause, common push-to-talk keys on Linux.
    {XK_F13, 105}, {XK_Print, 105}, {XK_F16, 106}, {XK_F14, 107}, {XK_Scroll_Lock, 107}, {XK_F10, 109},
    {XK_Menu, 110}, {XK_F12, 111}, {XK_F15, 113}, {XK_Pause, 113}, {XK_Insert, 114}, {XK_Home, 115},
    {XK_Prior, 116}, {XK_Delete, 117}, {XK_F4, 118}, {XK_End, 119}, {XK_F2, 120}, {XK_Next, 121}, {XK_F1, 122},
    {XK_Left, 123}, {XK_Right, 124}, {XK_Down, 125}, {XK_Up, 126},
};

struct ModifierEntry {
    unsigned long keysym;
    X11KeyTable::Modifier modifier;
};

constexpr ModifierEntry modifiers[] = {
    {XK_Shift_L, {KeyFlags::shift, KeyFlags::deviceLeftShift, false}},
    {XK_Shift_R, {KeyFlags::shift, KeyFlags::deviceRightShift, false}},
    {XK_Control_L, {KeyFlags::control, KeyFlags::deviceLeftControl, false}},
    {XK_Control_R, {KeyFlags::control, KeyFlags::deviceRightControl, false}},
    {XK_Alt_L, {KeyFlags::option, KeyFlags::deviceLeftOption, false}},
    {XK_Meta_L, {KeyFlags::option, KeyFlags::deviceLeftOption, false}},
    {XK_Alt_R, {KeyFlags::option, KeyFlags::deviceRightOption, false}},
    {XK_Meta_R, {KeyFlags::option, KeyFlags::deviceRightOption, false}},
    {XK_ISO_Level3_Shift, {KeyFlags::option, KeyFlags::deviceRightOption, false}},
    {XK_Super_L, {KeyFlags::command, KeyFlags::deviceLeftCommand, false}},
    {XK_Super_R, {KeyFlags::command, KeyFlags::deviceRightCommand, false}},
    {XK_Caps_Lock, {KeyFlags::alphaShift, 0, true}},
    {fnKeysym, {KeyFlags::secondaryFn, 0, false}},
};

} // namespace

std::optional<std::uint16_t> X11KeyTable::macKeyCode(unsigned long keysym)
{
    for (const Entry& e : entries) {
        if (e.keysym == keysym)
            return e.macKeyCode;
    }
    return std::nullopt;
}

std::optional<X11KeyTable::Modifier> X11KeyTable::modifier(unsigned long keysym)
{
    for (const ModifierEntry& e : modifiers) {
        if (e.keysym == keysym)
            return e.modifier;
    }
    return std::nullopt;
}

unsigned long X11KeyTable::keysym(std::uint16_t macKeyCode)
{
    for (const Entry& e : entries) {
        if (e.macKeyCode == macKeyCode)
            return e.keysym;
    }
    return 0;
}

std::string X11KeyTable::keysymName(std::uint16_t macKeyCode)
{
    const unsigned long sym = keysym(macKeyCode);
    if (sym == 0)
        return {};
    std::array<char, 64> name{};
    if (xkb_keysym_get_name(static_cast<xkb_keysym_t>(sym), name.data(), name.size()) <= 0)
        return {};
    return name.data();
}
