#pragma once

#include <QDateTime>
#include <QString>

// How a dictation's text reached its window, as far as Talvinko can tell.
enum class DictationDelivery {
    // Written before the injection started and never confirmed: the program
    // ended (or crashed) on the way, or the injection is still running.
    pending,
    delivered,
    // Its window had closed: the text went to whatever came to the front.
    targetGone,
    // Another window was in front: the text went there, without Return.
    windowChanged,
    // The desktop took neither our keys nor our clipboard (a refused or lost
    // route): the text did not arrive.
    notSent,
};

namespace DictationDeliveries {
QString rawValue(DictationDelivery delivery);
// Unknown values read as pending: nothing confirmed them.
DictationDelivery fromRawValue(const QString& raw);
} // namespace DictationDeliveries

// One past dictation: when, for which program, the text as injected and as
// recognised.
struct DictationRecord {
    // The row id; negative while the entry is only in memory because the
    // database could not take it.
    qint64 key = 0;
    QDateTime createdAt;
    QString application;
    QString text;
    QString rawText;
    DictationDelivery delivery = DictationDelivery::pending;

    bool isDoubtful() const { return delivery != DictationDelivery::delivered; }
};
