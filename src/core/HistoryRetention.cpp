#include "HistoryRetention.h"

namespace HistoryRetentions {

QString rawValue(HistoryRetention retention)
{
    switch (retention) {
    case HistoryRetention::off:
        return QStringLiteral("off");
    case HistoryRetention::oneDay:
        return QStringLiteral("1d");
    case HistoryRetention::sevenDays:
        return QStringLiteral("7d");
    case HistoryRetention::thirtyDays:
        return QStringLiteral("30d");
    case HistoryRetention::unlimited:
        return QStringLiteral("unlimited");
    }
    return QStringLiteral("7d");
}

std::optional<HistoryRetention> fromRawValue(const QString& raw)
{
    for (HistoryRetention retention : all) {
        if (rawValue(retention) == raw)
            return retention;
    }
    return std::nullopt;
}

std::optional<std::chrono::hours> maximumAge(HistoryRetention retention)
{
    switch (retention) {
    case HistoryRetention::oneDay:
        return std::chrono::hours(24);
    case HistoryRetention::sevenDays:
        return std::chrono::hours(7 * 24);
    case HistoryRetention::thirtyDays:
        return std::chrono::hours(30 * 24);
    case HistoryRetention::off:
    case HistoryRetention::unlimited:
        break;
    }
    return std::nullopt;
}

QString displayName(HistoryRetention retention)
{
    switch (retention) {
    case HistoryRetention::off:
        return QStringLiteral("Aus");
    case HistoryRetention::oneDay:
        return QStringLiteral("1 Tag");
    case HistoryRetention::sevenDays:
        return QStringLiteral("7 Tage");
    case HistoryRetention::thirtyDays:
        return QStringLiteral("30 Tage");
    case HistoryRetention::unlimited:
        return QStringLiteral("Unbegrenzt");
    }
    return {};
}

} // namespace HistoryRetentions
