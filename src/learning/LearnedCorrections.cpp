#include "LearnedCorrections.h"

#include <algorithm>

namespace {

// A correction whose replacement would grow the text beyond this is skipped:
// pairs like "a" -> "aa" chained one after another would otherwise multiply
// the length with every pair.
qsizetype lengthLimit(qsizetype inputLength) { return 8 * inputLength + 1024; }

constexpr char16_t noAscii = 0xffff;

// The character's case folding (the one Qt's case-insensitive matching
// compares) when that is ASCII. Surrogates and characters beyond ASCII give
// noAscii and constrain nothing.
char16_t foldedAscii(QChar c)
{
    const char32_t folded = QChar::toCaseFolded(char32_t(c.unicode()));
    return folded < 128 ? char16_t(folded) : noAscii;
}

std::uint16_t pairIndex(char16_t first, char16_t second) { return std::uint16_t(first * 128 + second); }

// What a text offers: its case-folded ASCII characters and adjacent pairs.
struct TextLetters {
    explicit TextLetters(QStringView text)
    {
        char16_t previous = noAscii;
        for (const QChar c : text) {
            const char16_t folded = foldedAscii(c);
            if (folded != noAscii) {
                characters.set(folded);
                if (previous != noAscii)
                    pairs.set(pairIndex(previous, folded));
            }
            previous = folded;
        }
    }

    std::bitset<128> characters;
    std::bitset<128 * 128> pairs;
};

} // namespace

LearnedCorrections::LearnedCorrections(const QList<Correction>& corrections)
{
    m_entries.reserve(std::size_t(corrections.size()));
    for (const Correction& c : corrections) {
        Entry entry{c.wrongText, c.correctText, {}, {}};
        char16_t previous = noAscii;
        for (const QChar ch : c.wrongText) {
            const char16_t folded = foldedAscii(ch);
            if (folded != noAscii) {
                entry.characters.set(folded);
                if (previous != noAscii)
                    entry.pairs.push_back(pairIndex(previous, folded));
            }
            previous = folded;
        }
        std::sort(entry.pairs.begin(), entry.pairs.end());
        entry.pairs.erase(std::unique(entry.pairs.begin(), entry.pairs.end()), entry.pairs.end());
        m_entries.push_back(std::move(entry));
    }
}

QString LearnedCorrections::apply(QString text) const
{
    const qsizetype limit = lengthLimit(text.size());
    TextLetters letters(text);
    for (const Entry& e : m_entries) {
        // A case-insensitive occurrence matches character by character, so
        // it needs every character and pair of the wrong text in the text.
        if ((e.characters & ~letters.characters).any()
            || std::any_of(e.pairs.begin(), e.pairs.end(), [&](std::uint16_t p) { return !letters.pairs.test(p); }))
            continue;
        if (e.wrongText.isEmpty() || !text.contains(e.wrongText, Qt::CaseInsensitive))
            continue;
        const qsizetype growth = e.correctText.size() - e.wrongText.size();
        if (growth > 0) {
            const qsizetype occurrences = text.count(e.wrongText, Qt::CaseInsensitive);
            if (occurrences > (limit - text.size()) / growth)
                continue;
        }
        text.replace(e.wrongText, e.correctText, Qt::CaseInsensitive);
        letters = TextLetters(text);
    }
    return text;
}
