#pragma once

#include <QString>

#include <cstdint>

// The two screens that show a hotkey name keys differently: the settings
// window knows 67 keys, the onboarding 41.
enum class KeyNameTable { settings, onboarding };

// The label of a hotkey, e.g. "Fn", "⌃⌘K", "Taste 50".
QString hotkeyDisplayName(std::uint16_t keyCode, std::uint64_t modifiers,
                          KeyNameTable table = KeyNameTable::settings);
