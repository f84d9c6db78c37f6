#pragma once

#include <QString>

// How the window in front takes a paste from the clipboard. Most terminals
// read Ctrl+V as a control character (0x16) and paste with Ctrl+Shift+V;
// xterm and rxvt have no clipboard paste key at all, so they get the text
// typed instead.
enum class PasteShortcut { controlV, controlShiftV, typeInstead };

// The one table, by the window's WM_CLASS class (case does not matter);
// windows it does not name paste with Ctrl+V. docs/terminals.md lists it.
PasteShortcut pasteShortcutFor(const QString& windowClass);
