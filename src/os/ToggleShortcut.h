#pragma once

#include "core/HotkeyConfiguration.h"

#include <QString>

#include <functional>

// Where the desktop reports a key's press but never its release (GNOME
// before version 48): a shortcut of the desktop's own that runs
// `talvinko --toggle`, so that the first press starts a dictation and the
// next one ends it. Talvinko creates it only when the user asks for it, and
// moves it along when the user picks another key.
class ToggleShortcut {
public:
    virtual ~ToggleShortcut() = default;

    // Whether dictating needs it: the desktop said it reports no releases.
    virtual bool isNeeded() const = 0;
    // Whether our shortcut is among the desktop's shortcuts.
    virtual bool exists() const = 0;
    virtual bool isBoundTo(const HotkeyConfiguration& key) const = 0;
    // A change under way (the desktop's settings are written off the main
    // thread); the change handler runs when it is done.
    virtual bool isBusy() const = 0;
    // The German sentence for the last change that failed; empty when the
    // last change worked.
    virtual QString problem() const = 0;

    // Creates our shortcut for `key`, or moves it there.
    virtual void bind(const HotkeyConfiguration& key) = 0;
    virtual void remove() = 0;

    // Runs after every change of what the functions above answer.
    virtual void setChangeHandler(std::function<void()> handler) = 0;
};
