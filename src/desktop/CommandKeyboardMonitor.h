#pragma once

#include "core/HotkeyConfiguration.h"
#include "os/KeyboardMonitor.h"

#include <functional>
#include <optional>

// The push-to-talk key as commands from outside (`talvinko --press`,
// `--release`, `--toggle`, `--cancel`): a desktop that keeps the keys to
// itself binds the key to these commands, and a script or a hardware button
// uses them on any desktop. Each command becomes the configured key's own
// events, so the hotkey manager needs no second road. The desktop's own
// monitor, where there is one, is wrapped: both reach the same handler.
class CommandKeyboardMonitor final : public KeyboardMonitor {
public:
    // `configuredKey` is read at every press: none means the Fn key.
    CommandKeyboardMonitor(KeyboardMonitor* desktopMonitor,
                           std::function<std::optional<HotkeyConfiguration>()> configuredKey);

    // A press while the key is held already ends the hold: a desktop that
    // lost the release (a modifier pressed during the hold makes sway skip
    // its release binding) must never leave a recording running.
    void press();
    // `withShift` stands for Shift held at the release (no Return after the
    // text); it counts as held until the next press.
    void release(bool withShift);
    // A press when the key is up, else a release.
    void toggle();
    // Lets go of a held key. The caller throws the recording away first, so
    // that the release ends nothing.
    void cancel();

    bool isHeld() const { return m_held; }

    bool start(Handler& handler) override;
    void stop() override;
    bool grabKey(std::optional<KeyEvent> key) override;
    bool reportsFnKey() const override;
    std::uint64_t currentModifierFlags() const override;

private:
    void deliverPress(const std::optional<HotkeyConfiguration>& key);
    void deliverRelease(std::uint64_t extraFlags);

    KeyboardMonitor* m_desktopMonitor;
    std::function<std::optional<HotkeyConfiguration>()> m_configuredKey;
    Handler* m_handler = nullptr;
    bool m_held = false;
    // The key of the press being held: a change of the settings meanwhile
    // must not leave the hold without its release.
    std::optional<HotkeyConfiguration> m_heldKey;
    std::uint64_t m_commandFlags = 0;
};
