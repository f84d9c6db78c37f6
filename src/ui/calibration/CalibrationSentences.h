#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>

// The texts of the calibration exercise, as the resource file holds them.
struct CalibrationSentences {
    QStringList german;
    // Read and kept; no screen shows them.
    QStringList english;
    QStringList mixed;
    QString freeDictationPrompt;

    // The JSON object must hold all four keys with the right types; other
    // keys are ignored. On failure the result is the error's description.
    static std::variant<CalibrationSentences, QString> decode(const QByteArray& json);
    // The set the exercise falls back to when the resource cannot be read.
    static CalibrationSentences builtIn();

    bool operator==(const CalibrationSentences&) const = default;
};
