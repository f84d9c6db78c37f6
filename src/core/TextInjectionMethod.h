#pragma once

#include <QString>

// How dictated text reaches the front application: synthetic key events
// (clipboard untouched) or clipboard plus the paste shortcut.
enum class TextInjectionMethod { keystroke, paste };

namespace TextInjectionMethods {

QString rawValue(TextInjectionMethod method);
// Exactly "keystroke" is keystroke; every other string means paste.
TextInjectionMethod fromStoredString(const QString& stored);

} // namespace TextInjectionMethods
