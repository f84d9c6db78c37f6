#include "SentenceCategory.h"

namespace SentenceCategories {

QString rawValue(SentenceCategory category)
{
    switch (category) {
    case SentenceCategory::german:
        return QStringLiteral("Deutsch");
    case SentenceCategory::mixed:
        return QStringLiteral("Fachbegriffe");
    case SentenceCategory::free:
        return QStringLiteral("Frei sprechen");
    }
    Q_UNREACHABLE();
}

QString symbolName(SentenceCategory category)
{
    switch (category) {
    case SentenceCategory::german:
        return QStringLiteral("flag.fill");
    case SentenceCategory::mixed:
        return QStringLiteral("globe");
    case SentenceCategory::free:
        return QStringLiteral("text.bubble");
    }
    Q_UNREACHABLE();
}

std::optional<SentenceCategory> next(SentenceCategory category)
{
    switch (category) {
    case SentenceCategory::german:
        return SentenceCategory::mixed;
    case SentenceCategory::mixed:
        return SentenceCategory::free;
    case SentenceCategory::free:
        return std::nullopt;
    }
    Q_UNREACHABLE();
}

std::optional<SentenceCategory> previous(SentenceCategory category)
{
    switch (category) {
    case SentenceCategory::german:
        return std::nullopt;
    case SentenceCategory::mixed:
        return SentenceCategory::german;
    case SentenceCategory::free:
        return SentenceCategory::mixed;
    }
    Q_UNREACHABLE();
}

} // namespace SentenceCategories
