#pragma once

#include "Correction.h"

#include <QList>
#include <QString>

#include <optional>

class CorrectionStore;

// Turns a raw transcript into the text that is injected: learned corrections,
// single spaces, trimmed ends, and a question mark after a final sentence
// that starts with a question word.
class TextNormalizer {
public:
    explicit TextNormalizer(CorrectionStore& correctionStore);

    QString normalize(const QString& text) const;

    // The same steps with the corrections given (highest confidence first);
    // nullopt skips the corrections, as after a failed read.
    static QString normalize(const QString& text, const std::optional<QList<Correction>>& corrections);

    static constexpr double autoCorrectThreshold = 0.75;

private:
    CorrectionStore& m_correctionStore;
};
