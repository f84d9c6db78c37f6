#pragma once

#include <QString>

#include <optional>
#include <span>

// The speech model the user picked. The raw value is the model's file name in
// the models folder (settings store it under "whisperModel"); lists show the
// models in the catalog's order (ModelCatalog), least accurate first.
enum class WhisperModel {
    tiny,
    baseQ5_1,
    baseQ8_0,
    base,
    smallQ5_1,
    smallQ8_0,
    small,
    mediumQ5_0,
    mediumQ8_0,
    medium,
    largeTurboQ5_0,
    largeTurbo,
    parakeetV3Q8_0,
    parakeetV3Q4_0,
};

namespace WhisperModels {

// Every model of the catalog, in its order.
std::span<const WhisperModel> allCases();

QString rawValue(WhisperModel model);
// The catalog's label, without "integriert" (ModelSelection adds it for a
// built-in tiny model).
QString displayLabel(WhisperModel model);
// Exact match against the raw values; anything else is no model.
std::optional<WhisperModel> fromRawValue(const QString& rawValue);

} // namespace WhisperModels
