#pragma once

#include <QString>

#include <array>
#include <optional>

// The three parts of the calibration exercise, in the order the user works
// through them. The raw value is the label shown.
enum class SentenceCategory { german, mixed, free };

namespace SentenceCategories {

inline constexpr std::array<SentenceCategory, 3> allCases {SentenceCategory::german, SentenceCategory::mixed,
                                                           SentenceCategory::free};

QString rawValue(SentenceCategory category);
// The symbol name shown beside the label.
QString symbolName(SentenceCategory category);
std::optional<SentenceCategory> next(SentenceCategory category);
std::optional<SentenceCategory> previous(SentenceCategory category);

} // namespace SentenceCategories
