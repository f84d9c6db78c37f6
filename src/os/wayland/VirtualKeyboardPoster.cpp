#include "VirtualKeyboardPoster.h"

#include "WaylandConnection.h"
#include "os/KeyEvent.h"
#include "os/x11/X11KeyTable.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// Keycodes 9 to 255 (the xkb text format's customary range) less the four
// modifier keys at the end.
constexpr int kFirstKeycode = 9;
constexpr int kMaxKeys = 255 - kFirstKeycode + 1 - 4;

struct ModifierKey {
    const char* name;
    const char* keysym;
    const char* modifier;
    std::uint32_t mask;
};

constexpr ModifierKey kModifierKeys[] = {
    {"LFSH", "Shift_L", "Shift", 1u << 0},
    {"LCTL", "Control_L", "Control", 1u << 2},
    {"LALT", "Alt_L", "Mod1", 1u << 3},
    {"LWIN", "Super_L", "Mod4", 1u << 6},
};

std::uint32_t milliseconds()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QList<std::uint32_t> keysymsOf(const QString& text)
{
    QList<std::uint32_t> keysyms;
    for (const char32_t codePoint : text.toUcs4()) {
        std::uint32_t keysym = xkb_utf32_to_keysym(codePoint);
        if (codePoint == U'\n')
            keysym = XKB_KEY_Return;
        else if (codePoint == U'\t')
            keysym = XKB_KEY_Tab;
        if (keysym != XKB_KEY_NoSymbol)
            keysyms.append(keysym);
    }
    return keysyms;
}

} // namespace

VirtualKeyboardPoster::VirtualKeyboardPoster(WaylandConnection& connection)
    : m_connection(connection)
{
    if (!connection.virtualKeyboardManager() || !connection.seat())
        return;
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(connection.virtualKeyboardManager(),
                                                                         connection.seat());
    // The keys we send most, from the start: Return and the paste key.
    m_keysyms = {XKB_KEY_Return, XKB_KEY_v};
    upload();
}

VirtualKeyboardPoster::~VirtualKeyboardPoster()
{
    if (m_keyboard)
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    m_connection.flush();
}

QByteArray VirtualKeyboardPoster::keymapFor(const QList<std::uint32_t>& keysyms)
{
    QByteArray codes = "xkb_keycodes \"talvinko\" {\n  minimum = 8;\n  maximum = 255;\n";
    QByteArray symbols = "xkb_symbols \"talvinko\" {\n";
    int keycode = kFirstKeycode;
    for (const std::uint32_t keysym : keysyms) {
        char name[64];
        if (xkb_keysym_get_name(keysym, name, sizeof(name)) <= 0)
            continue;
        codes += "  <K" + QByteArray::number(keycode) + "> = " + QByteArray::number(keycode) + ";\n";
        // A lowercase letter gets its capital as the second level, so that
        // Shift with it (Ctrl+Shift+V) reads as the letter with Shift.
        const std::uint32_t upper = xkb_keysym_to_upper(keysym);
        char upperName[64];
        if (upper != keysym && xkb_keysym_get_name(upper, upperName, sizeof(upperName)) > 0)
            symbols += "  key <K" + QByteArray::number(keycode) + "> { [ " + name + ", " + upperName + " ] };\n";
        else
            symbols += "  key <K" + QByteArray::number(keycode) + "> { [ " + name + " ] };\n";
        ++keycode;
    }
    for (const ModifierKey& modifier : kModifierKeys) {
        codes += QByteArray("  <") + modifier.name + "> = " + QByteArray::number(keycode++) + ";\n";
        symbols += QByteArray("  key <") + modifier.name + "> { [ " + modifier.keysym + " ] };\n";
        symbols += QByteArray("  modifier_map ") + modifier.modifier + " { <" + modifier.name + "> };\n";
    }
    codes += "};\n";
    symbols += "};\n";
    return "xkb_keymap {\n" + codes + "xkb_types \"talvinko\" { include \"complete\" };\n"
        + "xkb_compatibility \"talvinko\" { include \"complete\" };\n" + symbols + "};\n";
}

std::uint32_t VirtualKeyboardPoster::modifierMask(std::uint64_t flags)
{
    // Command shortcuts are Control shortcuts here (Ctrl+V pastes).
    std::uint32_t mask = 0;
    if (flags & KeyFlags::shift)
        mask |= kModifierKeys[0].mask;
    if (flags & (KeyFlags::command | KeyFlags::control))
        mask |= kModifierKeys[1].mask;
    if (flags & KeyFlags::option)
        mask |= kModifierKeys[2].mask;
    return mask;
}

void VirtualKeyboardPoster::upload()
{
    const QByteArray keymap = keymapFor(m_keysyms);
    const int fd = memfd_create("talvinko-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return;
    // The size includes the terminating zero the compositor expects.
    const std::size_t size = std::size_t(keymap.size()) + 1;
    if (ftruncate(fd, off_t(size)) == 0) {
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            std::memcpy(mapped, keymap.constData(), size);
            munmap(mapped, size);
            zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, std::uint32_t(size));
        }
    }
    ::close(fd);
}

void VirtualKeyboardPoster::ensureKeysyms(const QList<std::uint32_t>& keysyms)
{
    QList<std::uint32_t> missing;
    for (const std::uint32_t keysym : keysyms) {
        if (!m_keysyms.contains(keysym) && !missing.contains(keysym))
            missing.append(keysym);
    }
    if (missing.isEmpty())
        return;
    if (m_keysyms.size() + missing.size() > kMaxKeys) {
        // A full keymap starts again with what this text needs.
        m_keysyms = {XKB_KEY_Return, XKB_KEY_v};
        for (const std::uint32_t keysym : keysyms) {
            if (!m_keysyms.contains(keysym) && m_keysyms.size() < kMaxKeys)
                m_keysyms.append(keysym);
        }
    } else {
        m_keysyms += missing;
    }
    upload();
}

void VirtualKeyboardPoster::key(std::uint32_t keysym, bool down)
{
    const qsizetype index = m_keysyms.indexOf(keysym);
    if (index < 0)
        return;
    // Wayland key codes are evdev codes: the xkb keycode less 8.
    zwp_virtual_keyboard_v1_key(m_keyboard, milliseconds(), std::uint32_t(kFirstKeycode + index - 8),
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

void VirtualKeyboardPoster::setModifiers(std::uint32_t mask)
{
    if (mask == m_modifiers)
        return;
    m_modifiers = mask;
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, mask, 0, 0, 0);
}

void VirtualKeyboardPoster::postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text)
{
    if (!m_keyboard)
        return;
    if (keyDown && !text.isEmpty()) {
        const QList<std::uint32_t> keysyms = keysymsOf(text);
        ensureKeysyms(keysyms);
        setModifiers(0);
        for (const std::uint32_t keysym : keysyms) {
            key(keysym, true);
            key(keysym, false);
        }
        m_connection.flush();
        m_textKeyDown = true;
        return;
    }
    if (!keyDown && m_textKeyDown) {
        // The text's keys were pressed and released already.
        m_textKeyDown = false;
        return;
    }
    const std::uint32_t keysym = std::uint32_t(X11KeyTable::keysym(keyCode));
    if (keysym == 0)
        return;
    if (keyDown && m_keysyms.contains(keysym)) {
        // Another keyboard (the one that held the push-to-talk key) may
        // have given the window its keymap since: ours goes with every key.
        upload();
    }
    ensureKeysyms({keysym});
    if (keyDown) {
        setModifiers(modifierMask(flags));
        key(keysym, true);
    } else {
        key(keysym, false);
        setModifiers(0);
    }
    m_connection.flush();
}
