#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One row of the table "corrections": a wrong text, the text it should have
// been, and how often the pair was seen.
struct Correction {
    std::optional<qint64> id;
    QString wrongText;
    QString correctText;
    qint64 frequency = 1;
    double confidence = 0;
    std::optional<QString> context;
    QDateTime createdAt;
    QDateTime updatedAt;
    // Typed by the user in the correction popup: applied from the start,
    // however seldom it was seen.
    bool isExplicit = false;
};
