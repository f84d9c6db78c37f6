#include "CalibrationManager.h"

#include <QFile>

namespace CalibrationManager {

QString describe(CalibrationError error, const QString& resource)
{
    switch (error) {
    case CalibrationError::resourceNotFound:
        return QStringLiteral("Kalibrierungs-Ressource nicht gefunden: ") + resource;
    }
    Q_UNREACHABLE();
}

std::variant<CalibrationSentences, QString> loadSentences(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return describe(CalibrationError::resourceNotFound, resourceName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Kalibrierungs-Ressource nicht lesbar: ") + file.errorString();
    return CalibrationSentences::decode(file.readAll());
}

} // namespace CalibrationManager
