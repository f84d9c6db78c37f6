#pragma once

#include <QString>

// Parakeet's tokenizer has no "ß" and writes "ss" instead ("Grüsse aus der
// Strasse"). This puts the "ß" back where the "ss" spelling is no German word
// of its own: in common stems ("gross", "heiss", "schliess", "Strasse", ...),
// at the start or end of a word ("Grossstadt", "regelmässig") or as whole
// words ("weiss", "aussen"). Words that exist in both spellings ("Masse" and
// "Maße", "Busse" and "Buße") and compounds that merely join an s to an s
// ("Beweisstück", "Reissuppe") keep their "ss". Words in capitals stay as
// they are. docs/recognition.md has how the rules were checked.
class SharpSSpelling {
public:
    static QString restore(const QString& text);
};
