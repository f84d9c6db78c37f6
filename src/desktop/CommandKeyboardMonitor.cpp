#include "CommandKeyboardMonitor.h"

#include "desktop/HotkeyManager.h"

#include <utility>

CommandKeyboardMonitor::CommandKeyboardMonitor(KeyboardMonitor* desktopMonitor,
                                               std::function<std::optional<HotkeyConfiguration>()> configuredKey)
    : m_desktopMonitor(desktopMonitor)
    , m_configuredKey(std::move(configuredKey))
{
}

void CommandKeyboardMonitor::press()
{
    if (!m_handler)
        return;
    if (m_held) {
        deliverRelease(0);
        return;
    }
    m_commandFlags = 0;
    deliverPress(m_configuredKey ? m_configuredKey() : std::nullopt);
}

void CommandKeyboardMonitor::release(bool withShift)
{
    if (!m_handler || !m_held)
        return;
    deliverRelease(withShift ? KeyFlags::shift | KeyFlags::deviceLeftShift : 0);
}

void CommandKeyboardMonitor::toggle()
{
    if (m_held)
        release(false);
    else
        press();
}

void CommandKeyboardMonitor::cancel()
{
    release(false);
}

void CommandKeyboardMonitor::deliverPress(const std::optional<HotkeyConfiguration>& key)
{
    m_held = true;
    m_heldKey = key;
    if (!key || key->keyCode == HotkeyConfiguration::fnKeyCode)
        m_handler->flagsChanged({HotkeyConfiguration::fnKeyCode, HotkeyManager::fnFlag});
    else
        m_handler->keyDown({key->keyCode, key->modifiers});
}

void CommandKeyboardMonitor::deliverRelease(std::uint64_t extraFlags)
{
    m_held = false;
    m_commandFlags = extraFlags;
    const std::optional<HotkeyConfiguration> key = std::exchange(m_heldKey, std::nullopt);
    if (!key || key->keyCode == HotkeyConfiguration::fnKeyCode)
        m_handler->flagsChanged({HotkeyConfiguration::fnKeyCode, extraFlags});
    else
        m_handler->keyUp({key->keyCode, key->modifiers | extraFlags});
}

bool CommandKeyboardMonitor::start(Handler& handler)
{
    m_handler = &handler;
    m_held = false;
    m_heldKey.reset();
    m_commandFlags = 0;
    // Without a monitor of the desktop's own, the commands are the keyboard.
    return m_desktopMonitor ? m_desktopMonitor->start(handler) : true;
}

void CommandKeyboardMonitor::stop()
{
    m_handler = nullptr;
    m_held = false;
    m_heldKey.reset();
    if (m_desktopMonitor)
        m_desktopMonitor->stop();
}

bool CommandKeyboardMonitor::grabKey(std::optional<KeyEvent> key)
{
    // Where the desktop binds the key to our commands, it is the desktop's.
    return m_desktopMonitor ? m_desktopMonitor->grabKey(key) : true;
}

bool CommandKeyboardMonitor::reportsFnKey() const
{
    return m_desktopMonitor && m_desktopMonitor->reportsFnKey();
}

std::uint64_t CommandKeyboardMonitor::currentModifierFlags() const
{
    return m_commandFlags | (m_desktopMonitor ? m_desktopMonitor->currentModifierFlags() : 0);
}
