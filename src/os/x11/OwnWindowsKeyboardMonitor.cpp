#include "OwnWindowsKeyboardMonitor.h"

#include "os/x11/X11KeyTable.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

OwnWindowsKeyboardMonitor::OwnWindowsKeyboardMonitor(QObject* parent)
    : QObject(parent)
{
}

OwnWindowsKeyboardMonitor::~OwnWindowsKeyboardMonitor()
{
    stop();
}

bool OwnWindowsKeyboardMonitor::start(Handler& handler)
{
    if (!m_handler)
        QCoreApplication::instance()->installEventFilter(this);
    m_handler = &handler;
    return true;
}

void OwnWindowsKeyboardMonitor::stop()
{
    if (m_handler && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_handler = nullptr;
    m_flags = 0;
}

bool OwnWindowsKeyboardMonitor::eventFilter(QObject* watched, QEvent* event)
{
    // Each key reaches the filter once per object on its way (window, then
    // widget): the window's copy is the one reported.
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || !m_handler
        || !qobject_cast<QWindow*>(watched))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const unsigned long keysym = key->nativeVirtualKey();
    const bool down = event->type() == QEvent::KeyPress;
    if (const std::optional<X11KeyTable::Modifier> modifier = X11KeyTable::modifier(keysym)) {
        if (!modifier->toggles) {
            m_flags = down ? m_flags | modifier->flag | modifier->deviceFlag
                           : m_flags & ~(modifier->flag | modifier->deviceFlag);
        }
        if (const std::optional<std::uint16_t> code = X11KeyTable::macKeyCode(keysym))
            m_handler->flagsChanged({*code, m_flags});
        return false;
    }
    const std::optional<std::uint16_t> code = X11KeyTable::macKeyCode(keysym);
    if (!code || key->isAutoRepeat())
        return false;
    if (down)
        return m_handler->keyDown({*code, m_flags});
    m_handler->keyUp({*code, m_flags});
    return false;
}
