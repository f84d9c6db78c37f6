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

// Xlib's event-type macros collide with QEvent's names.
#undef KeyPress
#undef KeyRelease

X11KeyboardMonitor::X11KeyboardMonitor(InjectedKeyLedger& ledger, QObject* parent)
    : QObject(parent)
    , m_ledger(ledger)
{
}

X11KeyboardMonitor::~X11KeyboardMonitor() { stop(); }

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
    Display* d = m_connection->display();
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
