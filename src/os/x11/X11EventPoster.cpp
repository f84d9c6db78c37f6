#include "X11EventPoster.h"

#include "os/KeyEvent.h"
#include "os/x11/TypingPlan.h"
#include "os/x11/X11KeyTable.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

TypingPlan::Keymap X11EventPoster::currentKeymap(const X11Connection& connection)
{
    Display* d = connection.display();
    TypingPlan::Keymap keymap;
    if (!d)
        return keymap;
    int maxKeycode = 0;
    XDisplayKeycodes(d, &keymap.minKeycode, &maxKeycode);
    int per = 0;
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(keymap.minKeycode), maxKeycode - keymap.minKeycode + 1,
                                       &per);
    if (!syms)
        return keymap;
    keymap.keysymsPerKeycode = per;
    keymap.keysyms.assign(syms, syms + static_cast<size_t>(per) * static_cast<size_t>(maxKeycode - keymap.minKeycode + 1));
    XFree(syms);
    return keymap;
}

X11EventPoster::X11EventPoster(InjectedKeyLedger& ledger, TimerSource& timers, Timing timing, BlockingPause pause)
    : m_ledger(ledger)
    , m_hasXTest(m_connection.hasXTest())
    , m_timing(timing)
    , m_pause(std::move(pause))
    , m_restoreTimer(timers.createTimer())
{
}

X11EventPoster::~X11EventPoster() { restoreKeyboardMapping(); }

bool X11EventPoster::isAvailable() const { return m_hasXTest; }

void X11EventPoster::postKeyEvent(std::uint16_t keyCode, bool keyDown, std::uint64_t flags, const QString& text)
{
    if (!m_hasXTest)
        return;
    if (keyDown && !text.isEmpty()) {
        typeText(text);
        m_textKeyDown = true;
        return;
    }
    if (!keyDown && m_textKeyDown) {
        // The text's keys were pressed and released already.
        m_textKeyDown = false;
        return;
    }

    Display* d = m_connection.display();
    int keycode = 0;
    if (keyCode >= X11KeyTable::unmappedBase)
        keycode = keyCode - X11KeyTable::unmappedBase;
    else if (const unsigned long keysym = X11KeyTable::keysym(keyCode))
        keycode = XKeysymToKeycode(d, keysym);
    if (keycode <= 0 || keycode > 255)
        return;
    const std::vector<int> modifiers = modifierKeycodes(flags);
    if (keyDown) {
        for (int modifier : modifiers)
            press(modifier, true);
        press(keycode, true);
    } else {
        press(keycode, false);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            press(*it, false);
    }
    XSync(d, False);
}

std::vector<int> X11EventPoster::modifierKeycodes(std::uint64_t flags) const
{
    // Command shortcuts are Control shortcuts here (Ctrl+V pastes).
    std::vector<int> keycodes;
    Display* d = m_connection.display();
    auto add = [&](unsigned long keysym) {
        if (const int keycode = XKeysymToKeycode(d, keysym))
            keycodes.push_back(keycode);
    };
    if (flags & (KeyFlags::control | KeyFlags::command))
        add(XK_Control_L);
    if (flags & KeyFlags::shift)
        add(XK_Shift_L);
    if (flags & KeyFlags::option)
        add(XK_Alt_L);
    return keycodes;
}

void X11EventPoster::press(int keycode, bool down)
{
    m_ledger.noteInjected(keycode, down);
    XTestFakeKeyEvent(m_connection.display(), static_cast<unsigned>(keycode), down ? True : False, CurrentTime);
}

void X11EventPoster::typeText(const QString& text)
{
    // A slice may end inside a surrogate pair; its second half comes with
    // the next slice.
    std::u32string codePoints;
    for (QChar unit : text) {
        const char16_t u = unit.unicode();
        if (QChar::isHighSurrogate(u)) {
            m_pendingHighSurrogate = u;
        } else if (QChar::isLowSurrogate(u)) {
            if (m_pendingHighSurrogate)
                codePoints.push_back(QChar::surrogateToUcs4(m_pendingHighSurrogate, u));
            m_pendingHighSurrogate = 0;
        } else {
            m_pendingHighSurrogate = 0;
            codePoints.push_back(u);
        }
    }
    if (codePoints.empty())
        return;

    Display* d = m_connection.display();
    TypingPlan::Keymap keymap = currentKeymap(m_connection);
    std::vector<int> spares = TypingPlan::spareKeycodes(keymap);
    // Characters on a key the push-to-talk grab takes go on spare keycodes.
    const int per = keymap.keysymsPerKeycode;
    for (int keycode : m_ledger.grabbedKeycodes()) {
        const auto first = static_cast<std::size_t>((keycode - keymap.minKeycode) * per);
        if (keycode >= keymap.minKeycode && first + static_cast<std::size_t>(per) <= keymap.keysyms.size())
            std::fill_n(keymap.keysyms.begin() + static_cast<std::ptrdiff_t>(first), per, NoSymbol);
    }
    const std::vector<TypingPlan::Step> steps = TypingPlan::plan(codePoints, keymap);
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it)
        spares.push_back(it.key());
    std::sort(spares.begin(), spares.end());
    const int shiftKeycode = XKeysymToKeycode(d, XK_Shift_L);

    for (const TypingPlan::Step& step : steps) {
        int keycode = step.keycode;
        const bool rebound = keycode == 0;
        if (rebound) {
            if (spares.empty())
                continue;
            keycode = spares[m_nextSpare++ % spares.size()];
            KeySym syms[2] = {step.keysym, step.keysym};
            XChangeKeyboardMapping(d, keycode, 2, syms, 1);
            m_bound.insert(keycode, step.keysym);
            XSync(d, False);
            m_pause(m_timing.afterRebind);
        }
        if (step.shift && shiftKeycode)
            press(shiftKeycode, true);
        press(keycode, true);
        press(keycode, false);
        if (step.shift && shiftKeycode)
            press(shiftKeycode, false);
        if (rebound || m_bound.contains(keycode)) {
            XSync(d, False);
            m_pause(m_timing.afterSpareKey);
        }
    }
    XSync(d, False);
    if (!m_bound.isEmpty())
        m_restoreTimer->start(m_timing.restoreAfter, false, [this] { restoreKeyboardMapping(); });
}

void X11EventPoster::restoreKeyboardMapping()
{
    m_restoreTimer->stop();
    if (m_bound.isEmpty() || !m_connection)
        return;
    Display* d = m_connection.display();
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
        int per = 0;
        KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(it.key()), 1, &per);
        // A new layout loaded meanwhile (setxkbmap) owns the key now.
        const bool stillOurs = syms && per > 0 && syms[0] == it.value();
        if (syms)
            XFree(syms);
        if (stillOurs) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(d, it.key(), 2, none, 1);
        }
    }
    XSync(d, False);
    m_bound.clear();
}
