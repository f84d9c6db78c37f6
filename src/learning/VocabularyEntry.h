#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One row of the table "vocabulary".
struct VocabularyEntry {
    std::optional<qint64> id;
    QString term;
    QDateTime createdAt;
};
