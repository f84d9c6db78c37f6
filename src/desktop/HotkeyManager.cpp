#include "HotkeyManager.h"

HotkeyManager::HotkeyManager(KeyboardMonitor& monitor, std::optional<HotkeyConfiguration> configuration)
    : m_monitor(monitor)
    , m_configuration(configuration)
{
}

HotkeyManager::~HotkeyManager() { stop(); }

bool HotkeyManager::start()
{
    stop();
    m_started = m_monitor.start(*this);
    if (m_started)
        grabConfiguredKey();
    return m_started;
}

void HotkeyManager::stop()
{
    if (m_started) {
        m_monitor.grabKey(std::nullopt);
        m_monitor.stop();
    }
    m_keyHeldElsewhere = false;
    m_started = false;
    m_isFnDown = false;
    m_isHotkeyDown = false;
}

void HotkeyManager::setConfiguration(std::optional<HotkeyConfiguration> configuration)
{
    m_configuration = configuration;
    if (m_started)
        grabConfiguredKey();
}

bool HotkeyManager::isModifierKey(std::uint16_t keyCode)
{
    // Right Command (54) to Fn (63): the modifier keys of the key code table.
    return keyCode >= 54 && keyCode <= HotkeyConfiguration::fnKeyCode;
}

void HotkeyManager::grabConfiguredKey()
{
    // A modifier held for dictation must keep working as a modifier for
    // everything else, so only ordinary keys are taken.
    std::optional<KeyEvent> key;
    if (m_configuration && !isModifierKey(m_configuration->keyCode))
        key = KeyEvent{m_configuration->keyCode, m_configuration->modifiers};
    m_keyHeldElsewhere = !m_monitor.grabKey(key);
}

void HotkeyManager::flagsChanged(const KeyEvent& event)
{
    if (event.keyCode != HotkeyConfiguration::fnKeyCode)
        return;
    const bool fn = (event.flags & fnFlag) != 0;
    if (m_isRecording) {
        if (fn && !m_isFnDown) {
            m_isFnDown = true;
            record(HotkeyConfiguration{HotkeyConfiguration::fnKeyCode, 0});
        }
    } else if (!m_configuration) {
        if (fn && !m_isFnDown) {
            m_isFnDown = true;
            notifyPressed();
        } else if (!fn && m_isFnDown) {
            m_isFnDown = false;
            notifyReleased();
        }
    }
    m_isFnDown = fn;
}

bool HotkeyManager::keyDown(const KeyEvent& event)
{
    if (m_isRecording) {
        record(HotkeyConfiguration{event.keyCode, event.flags});
        return true;
    }
    if (!m_configuration || event.keyCode != m_configuration->keyCode)
        return false;
    const std::uint64_t required = m_configuration->modifiers;
    if ((event.flags & required) != required || m_isHotkeyDown)
        return false;
    m_isHotkeyDown = true;
    notifyPressed();
    return false;
}

void HotkeyManager::keyUp(const KeyEvent& event)
{
    if (m_configuration && event.keyCode == m_configuration->keyCode && m_isHotkeyDown) {
        m_isHotkeyDown = false;
        notifyReleased();
    }
}

void HotkeyManager::record(HotkeyConfiguration configuration)
{
    // Recording ends before the callback, which may start a new recording.
    m_isRecording = false;
    if (auto callback = m_onKeyRecorded)
        callback(configuration);
}

void HotkeyManager::notifyPressed()
{
    if (auto delegate = m_delegate.lock())
        delegate->hotkeyPressed();
}

void HotkeyManager::notifyReleased()
{
    if (auto delegate = m_delegate.lock())
        delegate->hotkeyReleased();
}
