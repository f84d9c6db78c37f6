#include "PortalKeyboardMonitor.h"

#include "os/x11/X11KeyTable.h"


#include <array>

const QString PortalKeyboardMonitor::dictationId = QStringLiteral("talvinko-dictation");
const QString PortalKeyboardMonitor::dictationWithShiftId = QStringLiteral("talvinko-dictation-shift");

PortalKeyboardMonitor::PortalKeyboardMonitor(GlobalShortcutsPortal& portal, QObject* parent)
    : QObject(parent)
    , m_portal(portal)
{
    connect(&m_portal, &GlobalShortcutsPortal::activated, this, [this](const QString& id) {
        if (id == dictationId || id == dictationWithShiftId)
            press(id == dictationWithShiftId);
    });
    connect(&m_portal, &GlobalShortcutsPortal::deactivated, this, [this](const QString& id) {
        if (id == dictationId || id == dictationWithShiftId)
            release();
    });
    connect(&m_portal, &GlobalShortcutsPortal::failed, this, [this] { release(); });
}

bool PortalKeyboardMonitor::start(Handler& handler)
{
    m_handler = &handler;
    m_ownKeys.start(handler);
    return true;
}

void PortalKeyboardMonitor::stop()
{
    m_ownKeys.stop();
    m_handler = nullptr;
    m_down = false;
    m_shiftHeld = false;
}

bool PortalKeyboardMonitor::grabKey(std::optional<KeyEvent> key)
{
    m_key = key;
    if (!key) {
        m_portal.close();
        return true;
    }
    const QString trigger = triggerFor(*key);
    if (trigger.isEmpty())
        return false;
    QList<GlobalShortcutsPortal::Shortcut> shortcuts{
        {dictationId, QStringLiteral("Diktieren (Taste halten, sprechen, loslassen)"), trigger}};
    if ((key->flags & KeyFlags::shift) == 0)
        shortcuts.append({dictationWithShiftId, QStringLiteral("Diktieren ohne Eingabetaste am Ende"),
                          triggerFor(KeyEvent{key->keyCode, key->flags | KeyFlags::shift})});
    m_portal.bind(shortcuts);
    return true;
}

std::uint64_t PortalKeyboardMonitor::currentModifierFlags() const
{
    return (m_shiftHeld ? KeyFlags::shift : 0) | m_ownKeys.currentModifierFlags();
}

QString PortalKeyboardMonitor::triggerFor(const KeyEvent& key)
{
    const std::string name = X11KeyTable::keysymName(key.keyCode);
    if (name.empty())
        return {};
    QString trigger;
    const std::array<std::pair<std::uint64_t, const char*>, 4> modifiers{{{KeyFlags::control, "CTRL+"},
                                                                          {KeyFlags::option, "ALT+"},
                                                                          {KeyFlags::shift, "SHIFT+"},
                                                                          {KeyFlags::command, "LOGO+"}}};
    for (const auto& [flag, text] : modifiers)
        if ((key.flags & flag) != 0)
            trigger += QLatin1String(text);
    return trigger + QString::fromStdString(name);
}

void PortalKeyboardMonitor::press(bool withShift)
{
    if (withShift)
        m_shiftHeld = true;
    if (m_down || !m_handler || !m_key)
        return;
    m_down = true;
    m_handler->keyDown(KeyEvent{m_key->keyCode, m_key->flags | (m_shiftHeld ? KeyFlags::shift : 0)});
}

void PortalKeyboardMonitor::release()
{
    if (m_down && m_handler && m_key) {
        m_down = false;
        m_handler->keyUp(KeyEvent{m_key->keyCode, m_key->flags | (m_shiftHeld ? KeyFlags::shift : 0)});
    }
    m_down = false;
    m_shiftHeld = false;
}
