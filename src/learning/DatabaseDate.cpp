#include "DatabaseDate.h"

QString DatabaseDate::toText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Read by hand: QDateTime::fromString goes through the local time zone (a
// stat of the zone file per call), which made reading the corrections, on
// every dictation, cost about 20 us per row.
QDateTime DatabaseDate::fromValue(const QVariant& value)
{
    const QString text = value.toString();
    const QStringView s(text);
    if (s.size() != 23 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':'
        || s[19] != u'.')
        return {};
    const auto number = [&](qsizetype from, qsizetype length) { return s.sliced(from, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}
