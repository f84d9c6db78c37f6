#pragma once

#include "CalibrationSentences.h"

#include <QString>

#include <variant>

// Loads the calibration texts from the application's resources.
namespace CalibrationManager {

inline const QString resourceName = QStringLiteral("CalibrationSentences.json");
inline const QString resourcePath = QStringLiteral(":/CalibrationSentences.json");

enum class CalibrationError { resourceNotFound };
QString describe(CalibrationError error, const QString& resource);

// The decoded texts, or the description of why they could not be read
// (missing resource, read error, malformed content).
std::variant<CalibrationSentences, QString> loadSentences(const QString& path = resourcePath);

} // namespace CalibrationManager
