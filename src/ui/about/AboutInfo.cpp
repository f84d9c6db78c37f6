#include "AboutInfo.h"

#include "recognition/ComputeBackend.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace AboutInfo {

QString versionText() { return QStringLiteral("Version ") + QStringLiteral(TALVINKO_VERSION); }

QString computeBackendText()
{
    const ComputeBackend::Status& backend = ComputeBackend::ensureLoaded();
    if (!backend.loaded)
        return backend.problem;
    return QStringLiteral("Rechenbibliothek für diesen Prozessor: ") + backend.variant;
}

QList<Licence> licences()
{
    // The same file names every library and its licence in the package's
    // copyright file, so the two lists never part.
    QFile file(QStringLiteral(":/legal/licences.json"));
    file.open(QIODevice::ReadOnly);
    QList<Licence> result;
    for (const QJsonValue entry : QJsonDocument::fromJson(file.readAll()).array())
        result.append({entry[QLatin1String("name")].toString(), entry[QLatin1String("licence")].toString()});
    return result;
}

QList<LegalDocument> legalDocuments()
{
    return {{QStringLiteral("Datenschutz"), QStringLiteral(":/legal/datenschutz.md")}};
}

} // namespace AboutInfo
