#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Dates in the learning database: text "yyyy-MM-dd HH:mm:ss.zzz" in UTC,
// which also sorts and compares as text.
class DatabaseDate {
public:
    static QString toText(const QDateTime& date);
    // Invalid for anything not in that form.
    static QDateTime fromValue(const QVariant& value);
};
