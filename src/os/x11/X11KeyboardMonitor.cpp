#include "X11KeyboardMonitor.h"

#include "core/HotkeyConfiguration.h"
#include "os/x11/X11KeyTable.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

// Xlib's event-type macros collide with QEvent's names.
#undef KeyPress
#undef KeyRelease

namespace {

// The lower-case keysym of a key's first level: what the key table knows.
unsigned long baseKeysymOf(Display* d, int keycode)
{
    int perKeycode = 0;
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(keycode), 1, &perKeycode);
    if (!syms)
        return NoSymbol;
    KeySym lower = NoSymbol;
    KeySym upper = NoSymbol;
    XConvertCase(syms[0], &lower, &upper);
    XFree(syms);
    return lower;
}

// The modifier mask Num Lock sets in this keymap (usually Mod2).
unsigned numLockMask(Display* d)
{
    const KeyCode numLock = XKeysymToKeycode(d, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(d);
    if (!map)
        return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && numLock; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock)
                mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// The core modifier masks of CGEventFlags bits (Command is Super, Mod4).
unsigned coreModifiers(std::uint64_t flags)
{
    unsigned mask = 0;
    if (flags & KeyFlags::shift)
        mask |= ShiftMask;
    if (flags & KeyFlags::control)
        mask |= ControlMask;
    if (flags & KeyFlags::option)
        mask |= Mod1Mask;
    if (flags & KeyFlags::command)
        mask |= Mod4Mask;
    return mask;
}

} // namespace

X11KeyboardMonitor::X11KeyboardMonitor(InjectedKeyLedger& ledger, QObject* parent)
    : QObject(parent)
    , m_ledger(ledger)
{
}

X11KeyboardMonitor::~X11KeyboardMonitor()
{
    stop();
    releaseGrabs();
}

bool X11KeyboardMonitor::start(Handler& handler)
{
    stop();
    auto connection = std::make_unique<X11Connection>();
    if (!*connection)
        return false;
    Display* d = connection->display();
    int event = 0;
    int error = 0;
    if (!XQueryExtension(d, "XInputExtension", &m_xiOpcode, &event, &error))
        return false;
    // Raw events reach the root window whatever grabs are active only for
    // clients of XInput 2.1 and later.
    int major = 2;
    int minor = 2;
    if (XIQueryVersion(d, &major, &minor) != Success || (major == 2 && minor < 1))
        return false;

    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XIEventMask eventMask{XIAllMasterDevices, static_cast<int>(sizeof(mask)), mask};
    const bool selected = connection->withErrorsTrapped(
        [&] { XISelectEvents(d, DefaultRootWindow(d), &eventMask, 1); });
    if (!selected)
        return false;

    m_injectingDevices.clear();
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        if (QByteArray(devices[i].name).contains("XTEST"))
            m_injectingDevices.insert(devices[i].deviceid);
    }
    XIFreeDeviceInfo(devices);

    m_connection = std::move(connection);
    m_handler = &handler;
    loadHeldKeys();
    m_notifier = std::make_unique<QSocketNotifier>(m_connection->fileDescriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11KeyboardMonitor::readEvents);
    QCoreApplication::instance()->installEventFilter(this);
    readEvents();
    return true;
}

void X11KeyboardMonitor::stop()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_notifier.reset();
    m_connection.reset();
    m_handler = nullptr;
    m_heldModifiers.clear();
    m_swallowedKeys.clear();
}

void X11KeyboardMonitor::loadHeldKeys()
{
    Display* d = m_connection->display();
    char keys[32] = {};
    XQueryKeymap(d, keys);
    for (int keycode = 0; keycode < 256; ++keycode) {
        if (!(keys[keycode / 8] & (1 << (keycode % 8))))
            continue;
        if (const auto modifier = X11KeyTable::modifier(baseKeysym(keycode)); modifier && !modifier->toggles)
            m_heldModifiers.insert(keycode, modifier->flag | modifier->deviceFlag);
    }
    XkbStateRec state{};
    if (XkbGetState(d, XkbUseCoreKbd, &state) == Success)
        m_capsLocked = (state.locked_mods & LockMask) != 0;
}

void X11KeyboardMonitor::readEvents()
{
    if (!m_connection)
        return;
    Display* d = m_connection->display();
    // Requests made while handling an event may queue further events
    // without making the socket readable again: drain the queue fully.
    while (m_connection && XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode || !XGetEventData(d, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            const int keycode = raw->detail;
            const int source = raw->sourceid;
            const bool press = cookie->evtype == XI_RawKeyPress;
            XFreeEventData(d, cookie);
            handleRawKey(keycode, source, press);
        } else {
            XFreeEventData(d, cookie);
        }
    }
}

void X11KeyboardMonitor::handleRawKey(int keycode, int sourceDevice, bool press)
{
    if (m_injectingDevices.contains(sourceDevice) && m_ledger.takeInjected(keycode, press))
        return;
    if (!m_handler)
        return;

    const unsigned long keysym = baseKeysym(keycode);
    const auto modifier = X11KeyTable::modifier(keysym);
    const std::uint16_t code =
        X11KeyTable::macKeyCode(keysym).value_or(static_cast<std::uint16_t>(X11KeyTable::unmappedBase + keycode));

    if (modifier) {
        if (modifier->toggles) {
            if (press)
                m_capsLocked = !m_capsLocked;
        } else if (press) {
            m_heldModifiers.insert(keycode, modifier->flag | modifier->deviceFlag);
        } else {
            m_heldModifiers.remove(keycode);
        }
        m_handler->flagsChanged({code, currentModifierFlags()});
        return;
    }

    if (press) {
        if (m_handler->keyDown({code, currentModifierFlags()}))
            m_swallowedKeys.insert(keycode);
    } else {
        m_handler->keyUp({code, currentModifierFlags()});
    }
}

bool X11KeyboardMonitor::openGrabConnection()
{
    if (m_grabConnection)
        return true;
    auto connection = std::make_unique<X11Connection>();
    if (!*connection)
        return false;
    m_grabConnection = std::move(connection);
    // The grabbed key's core events come to this connection; nobody needs
    // them (the raw events on the other one tell press and release).
    m_grabNotifier = std::make_unique<QSocketNotifier>(m_grabConnection->fileDescriptor(), QSocketNotifier::Read);
    connect(m_grabNotifier.get(), &QSocketNotifier::activated, this, [this] {
        Display* d = m_grabConnection->display();
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
        }
    });
    return true;
}

bool X11KeyboardMonitor::grabKey(std::optional<KeyEvent> key)
{
    releaseGrabs();
    if (!key || !openGrabConnection())
        return true;
    Display* d = m_grabConnection->display();

    // Every key of the layout that stands for this code (Print and F13 share
    // one, say), or the very keycode of a key the table does not know.
    std::vector<int> keycodes;
    if (key->keyCode >= X11KeyTable::unmappedBase) {
        keycodes.push_back(key->keyCode - X11KeyTable::unmappedBase);
    } else {
        int minKeycode = 0;
        int maxKeycode = 0;
        XDisplayKeycodes(d, &minKeycode, &maxKeycode);
        for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
            if (X11KeyTable::macKeyCode(baseKeysymOf(d, keycode)) == key->keyCode)
                keycodes.push_back(keycode);
        }
    }

    // The hotkey also fires with further modifiers held, so those chords are
    // taken as well; a chord someone else holds (a window manager's Alt+F4)
    // stays theirs. Caps Lock and Num Lock change the mask, not the key.
    const unsigned required = coreModifiers(key->flags);
    const unsigned numLock = numLockMask(d);
    std::vector<unsigned> locks{0, LockMask};
    if (numLock) {
        locks.push_back(numLock);
        locks.push_back(LockMask | numLock);
    }
    std::vector<unsigned> extras;
    for (unsigned modifier : {unsigned(ShiftMask), unsigned(ControlMask), unsigned(Mod1Mask), unsigned(Mod4Mask)}) {
        if (!(required & modifier))
            extras.push_back(modifier);
    }

    bool heldElsewhere = false;
    const Window root = DefaultRootWindow(d);
    for (int keycode : keycodes) {
        for (unsigned subset = 0; subset < (1u << extras.size()); ++subset) {
            unsigned chord = required;
            for (std::size_t i = 0; i < extras.size(); ++i) {
                if (subset & (1u << i))
                    chord |= extras[i];
            }
            for (unsigned lock : locks) {
                const unsigned mask = chord | lock;
                const bool grabbed = m_grabConnection->withErrorsTrapped([&] {
                    XGrabKey(d, keycode, mask, root, False, GrabModeAsync, GrabModeAsync);
                });
                if (grabbed)
                    m_grabs.emplace_back(keycode, mask);
                else if (subset == 0)
                    heldElsewhere = true;
            }
        }
    }
    if (heldElsewhere) {
        releaseGrabs();
        return false;
    }
    m_ledger.setGrabbedKeycodes(keycodes);
    return true;
}

void X11KeyboardMonitor::releaseGrabs()
{
    if (!m_grabConnection)
        return;
    Display* d = m_grabConnection->display();
    for (const auto& [keycode, mask] : m_grabs)
        XUngrabKey(d, keycode, mask, DefaultRootWindow(d));
    XSync(d, False);
    m_grabs.clear();
    m_ledger.setGrabbedKeycodes({});
}

bool X11KeyboardMonitor::reportsFnKey() const
{
    if (!m_connection)
        return false;
    const unsigned long fn = X11KeyTable::keysym(HotkeyConfiguration::fnKeyCode);
    return fn != 0 && XKeysymToKeycode(m_connection->display(), fn) != 0;
}

unsigned long X11KeyboardMonitor::baseKeysym(int keycode) const
{
    // Asked per event rather than cached: layouts change (setxkbmap), and
    // keys are rare enough for one round trip each.
    return baseKeysymOf(m_connection->display(), keycode);
}

std::uint64_t X11KeyboardMonitor::currentModifierFlags() const
{
    std::uint64_t flags = m_capsLocked ? KeyFlags::alphaShift : 0;
    for (std::uint64_t held : m_heldModifiers)
        flags |= held;
    return flags;
}

bool X11KeyboardMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const int keycode = static_cast<int>(static_cast<QKeyEvent*>(event)->nativeScanCode());
    // The server writes the raw event before the window's key event, so it
    // is already waiting on our connection: read it first, then decide.
    if (type != QEvent::KeyRelease)
        readEvents();
    if (!m_swallowedKeys.contains(keycode))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
        m_swallowedKeys.remove(keycode);
    return true;
}
