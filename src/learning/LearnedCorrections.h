#pragma once

#include "Correction.h"

#include <QList>
#include <QString>

#include <bitset>
#include <cstdint>
#include <vector>

// The learned corrections the normaliser applies, in their order, prepared
// for quick application: each knows the ASCII letter pairs its wrong text
// needs (compared case-folded, as the case-insensitive match compares), so a
// transcript lacking one of them skips the correction without searching it.
// With a thousand corrections and a paragraph of text, the searches
// otherwise cost about a millisecond.
class LearnedCorrections {
public:
    explicit LearnedCorrections(const QList<Correction>& corrections);

    // Replaces, correction after correction, every case-insensitive
    // occurrence of its wrong text by its correct text; each works on the
    // result of the one before. A correction that would grow the text
    // beyond a bound is skipped.
    QString apply(QString text) const;

private:
    struct Entry {
        QString wrongText;
        QString correctText;
        // The wrong text's case-folded ASCII characters, and each adjacent
        // pair of them as first * 128 + second.
        std::bitset<128> characters;
        std::vector<std::uint16_t> pairs;
    };

    std::vector<Entry> m_entries;
};
