#pragma once

#include "os/KeyEvent.h"

#include <QString>

#include <optional>

// Talvinko's entry among GNOME's custom keyboard shortcuts (Settings →
// Keyboard → Custom Shortcuts), through GSettings: one shortcut that runs a
// command, kept under a path of our own so that it is found, changed and
// removed again without touching the user's other shortcuts. GNOME before
// version 48 tells no program about a key's release; this shortcut is the
// way to start and end a dictation there. Created only when the user asked
// for it.
class GnomeCustomShortcut {
public:
    struct Entry {
        QString name;
        QString command;
        QString binding; // GNOME's notation, e.g. "<Control>F9"
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static const QString path;

    // Whether this system has GNOME's shortcut schemas at all.
    static bool isAvailable();
    // Our entry, when it is listed among the custom shortcuts.
    static std::optional<Entry> current();
    // Creates our entry or changes it; false without GNOME's schemas.
    static bool save(const Entry& entry);
    // Removes our entry and its settings; the other shortcuts stay.
    static bool remove();

    // GNOME's notation of a key with its modifiers ("<Control><Shift>F9");
    // empty for a key it cannot name.
    static QString bindingFor(const KeyEvent& key);
};
