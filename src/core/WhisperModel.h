#pragma once

#include <QString>

#include <array>
#include <optional>

// The speech model the user picked. The raw value is the model's file name in
// the models folder; settings store it, lists show the models in case order.
enum class WhisperModel { tiny, medium, largeTurbo };

namespace WhisperModels {

inline constexpr std::array<WhisperModel, 3> allCases{WhisperModel::tiny, WhisperModel::medium,
                                                      WhisperModel::largeTurbo};

QString rawValue(WhisperModel model);
QString displayLabel(WhisperModel model);
// Exact match against the raw values; anything else is no model.
std::optional<WhisperModel> fromRawValue(const QString& rawValue);

} // namespace WhisperModels
