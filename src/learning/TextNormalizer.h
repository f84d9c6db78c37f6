#pragma once

#include "Correction.h"
#include "LearnedCorrections.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class CorrectionStore;

// Turns a raw transcript into the text that is injected: learned corrections,
// single spaces, trimmed ends, and a question mark after a final sentence
// that starts with a question word.
//
// The corrections it applies are read from the store once, when it is made,
// and again whenever the store reports a change; a normalisation reads
// nothing from the disk unless the last read failed.
class TextNormalizer : public QObject {
    Q_OBJECT

public:
    explicit TextNormalizer(CorrectionStore& correctionStore);

    QString normalize(const QString& text) const;

    // The same steps with the corrections given (highest confidence first);
    // nullopt skips the corrections, as after a failed read.
    static QString normalize(const QString& text, const std::optional<QList<Correction>>& corrections);

    static constexpr double autoCorrectThreshold = 0.75;

private:
    static QString normalize(const QString& text, const LearnedCorrections* corrections);
    void readCorrections() const;

    CorrectionStore& m_correctionStore;
    // The store's corrections at or above the threshold, in the store's
    // order; none after a failed read.
    mutable std::optional<LearnedCorrections> m_corrections;
};
