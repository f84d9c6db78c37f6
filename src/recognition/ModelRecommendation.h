#pragma once

#include "core/WhisperModel.h"

#include <map>
#include <optional>

// The model to recommend for this computer: the most accurate one (the
// catalog's order) whose expected wait is at most the limit; when none is
// that fast, the fastest one. None without any estimate.
namespace ModelRecommendation {

inline constexpr double defaultLimitSeconds = 1.5;

std::optional<WhisperModel> recommend(const std::map<WhisperModel, double>& expectedSeconds,
                                      double limitSeconds = defaultLimitSeconds);

} // namespace ModelRecommendation
