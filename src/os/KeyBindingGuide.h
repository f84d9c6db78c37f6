#pragma once

#include "core/HotkeyConfiguration.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// How the user hands the push-to-talk key to Talvinko on a desktop that
// keeps the keys to itself: a compositor binds the key to `talvinko --press`
// and `talvinko --release`, and the set-up and the settings show the lines
// to add, with a button that copies them; a desktop with the GlobalShortcuts
// portal binds it in its own dialog, and they show what it assigned.
class KeyBindingGuide {
public:
    struct Guide {
        // One or two German sentences: where the lines go, what to mind.
        QString explanation;
        // The lines to copy; empty when this key cannot be bound here (the
        // explanation then says which key to choose instead) or when there
        // is nothing to copy.
        QString lines;
    };
    // Keeps an observer registered while it is held.
    using Subscription = std::shared_ptr<void>;

    virtual ~KeyBindingGuide() = default;

    // For the configured key; none is the Fn key.
    virtual Guide guide(std::optional<HotkeyConfiguration> key) const = 0;
    // Runs `changed` whenever the guide may say something else for the same
    // key (the desktop assigned another trigger), as long as the returned
    // subscription is held. A guide that never changes keeps nothing.
    virtual Subscription observe(std::function<void()> changed) const
    {
        static_cast<void>(changed);
        return {};
    }
};
