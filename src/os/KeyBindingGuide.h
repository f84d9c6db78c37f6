#pragma once

#include "core/HotkeyConfiguration.h"

#include <QString>

#include <optional>

// How the user hands the push-to-talk key to Talvinko on a desktop that
// keeps the keys to itself: the desktop binds the key to `talvinko --press`
// and `talvinko --release`, and the set-up and the settings show the lines
// to add, with a button that copies them.
class KeyBindingGuide {
public:
    struct Guide {
        // One or two German sentences: where the lines go, what to mind.
        QString explanation;
        // The lines to copy; empty when this key cannot be bound here (the
        // explanation then says which key to choose instead).
        QString lines;
    };

    virtual ~KeyBindingGuide() = default;

    // For the configured key; none is the Fn key.
    virtual Guide guide(std::optional<HotkeyConfiguration> key) const = 0;
};
