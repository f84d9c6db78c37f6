#include "CalibrationSentences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <optional>

namespace {

std::optional<QStringList> stringArray(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        strings << item.toString();
    }
    return strings;
}

QString badKey(const QString& key)
{
    return QStringLiteral("Kalibrierungs-Ressource ungültig: Schlüssel „%1“ fehlt oder hat den falschen Typ.").arg(key);
}

} // namespace

std::variant<CalibrationSentences, QString> CalibrationSentences::decode(const QByteArray& json)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("Kalibrierungs-Ressource ungültig: %1 (Zeichen %2).")
            .arg(parseError.errorString())
            .arg(parseError.offset);
    if (!document.isObject())
        return QStringLiteral("Kalibrierungs-Ressource ungültig: kein JSON-Objekt.");

    const QJsonObject object = document.object();
    CalibrationSentences sentences;
    for (const auto& [key, field] : {std::pair {QStringLiteral("german"), &sentences.german},
                                     std::pair {QStringLiteral("english"), &sentences.english},
                                     std::pair {QStringLiteral("mixed"), &sentences.mixed}}) {
        const std::optional<QStringList> list = stringArray(object, key);
        if (!list)
            return badKey(key);
        *field = *list;
    }
    const QJsonValue prompt = object.value(QStringLiteral("freeDictationPrompt"));
    if (!prompt.isString())
        return badKey(QStringLiteral("freeDictationPrompt"));
    sentences.freeDictationPrompt = prompt.toString();
    return sentences;
}

CalibrationSentences CalibrationSentences::builtIn()
{
    return CalibrationSentences {
        .german
        = {QStringLiteral("Dies ist ein Testsatz auf Deutsch."), QStringLiteral("Bitte lies diesen Satz laut vor.")},
        .english = {},
        .mixed = {QStringLiteral("Der Swift-Compiler hat einen Bug in der Type-Inference."),
                  QStringLiteral("Das Kubernetes-Cluster braucht mehr Memory.")},
        .freeDictationPrompt = QStringLiteral("Beschreibe in deinen eigenen Worten, woran du gerade arbeitest."),
    };
}
