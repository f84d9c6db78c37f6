#pragma once

#include "core/HotkeyConfiguration.h"
#include "desktop/HotkeyDelegate.h"
#include "os/KeyboardMonitor.h"

#include <functional>
#include <memory>
#include <optional>

// Turns the keyboard monitor's events into one press and one release of the
// push-to-talk key per hold. Without a configuration the Fn key alone is the
// hotkey; with one, its key together with its required modifiers. In
// recording mode the next key (or Fn) is captured instead. An ordinary key
// is taken away from the other applications while the manager runs, so that
// holding it does nothing else; modifier keys and Fn are left alone.
class HotkeyManager final : private KeyboardMonitor::Handler {
public:
    static constexpr std::uint64_t fnFlag = 0x800000;

    HotkeyManager(KeyboardMonitor& monitor, std::optional<HotkeyConfiguration> configuration);
    ~HotkeyManager() override;
    HotkeyManager(const HotkeyManager&) = delete;
    HotkeyManager& operator=(const HotkeyManager&) = delete;

    // False when the desktop does not let us watch the keyboard.
    bool start();
    void stop();
    bool isStarted() const { return m_started; }

    void setDelegate(std::weak_ptr<HotkeyDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isRecording() const { return m_isRecording; }
    void setRecording(bool recording) { m_isRecording = recording; }
    void setOnKeyRecorded(std::function<void(HotkeyConfiguration)> callback) { m_onKeyRecorded = std::move(callback); }

    const std::optional<HotkeyConfiguration>& configuration() const { return m_configuration; }
    // Takes the new key (and gives back the old one) when started.
    void setConfiguration(std::optional<HotkeyConfiguration> configuration);

    // Another program holds the configured key: it cannot be ours.
    bool isKeyHeldElsewhere() const { return m_keyHeldElsewhere; }
    // Modifier keys (Shift, Control, Option, Command, Caps Lock) and Fn.
    static bool isModifierKey(std::uint16_t keyCode);

    bool isFnDown() const { return m_isFnDown; }
    bool isHotkeyDown() const { return m_isHotkeyDown; }

private:
    void flagsChanged(const KeyEvent& event) override;
    bool keyDown(const KeyEvent& event) override;
    void keyUp(const KeyEvent& event) override;

    void record(HotkeyConfiguration configuration);
    void grabConfiguredKey();
    void notifyPressed();
    void notifyReleased();

    KeyboardMonitor& m_monitor;
    std::weak_ptr<HotkeyDelegate> m_delegate;
    bool m_isRecording = false;
    std::function<void(HotkeyConfiguration)> m_onKeyRecorded;
    std::optional<HotkeyConfiguration> m_configuration;
    bool m_started = false;
    bool m_isFnDown = false;
    bool m_isHotkeyDown = false;
    bool m_keyHeldElsewhere = false;
};
