#pragma once

#include "os/KeyBindingGuide.h"

// The key bindings of the wlroots compositors: sway's `bindsym`, Hyprland's
// `bind`/`bindr`, and a general rule for the others. The compositor runs the
// program at `programPath` on the key's press and on its release.
class CompositorKeyBindingGuide final : public KeyBindingGuide {
public:
    enum class Compositor { sway, hyprland, other };

    CompositorKeyBindingGuide(Compositor compositor, QString programPath);

    Guide guide(std::optional<HotkeyConfiguration> key) const override;

    // The key's name in the compositor's configuration (an xkb keysym name
    // such as "F9" or "Scroll_Lock"); empty for Fn and the modifier keys,
    // which no compositor binds alone.
    static QString keysymName(std::uint16_t macKeyCode);

private:
    Compositor m_compositor;
    QString m_program;
};
