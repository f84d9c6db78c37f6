#pragma once

#include <QString>

#include <chrono>
#include <optional>

// How long past dictations stay in the history: never stored, a day, a week
// (the default), a month, or until the user deletes them.
enum class HistoryRetention { off, oneDay, sevenDays, thirtyDays, unlimited };

namespace HistoryRetentions {

QString rawValue(HistoryRetention retention);
// Unknown strings are nullopt (the caller falls back to the default).
std::optional<HistoryRetention> fromRawValue(const QString& raw);
// The age after which an entry goes; nullopt for off (nothing is kept at
// all) and unlimited (nothing expires).
std::optional<std::chrono::hours> maximumAge(HistoryRetention retention);
// "Aus", "1 Tag", "7 Tage", "30 Tage", "Unbegrenzt".
QString displayName(HistoryRetention retention);

constexpr HistoryRetention all[] = {HistoryRetention::off, HistoryRetention::oneDay, HistoryRetention::sevenDays,
                                    HistoryRetention::thirtyDays, HistoryRetention::unlimited};

} // namespace HistoryRetentions
