#include "AboutInfo.h"

namespace AboutInfo {

QString versionText() { return QStringLiteral("Version ") + QStringLiteral(TALVINKO_VERSION); }

QList<Licence> licences()
{
    const QString mit = QStringLiteral("MIT-Lizenz");
    const QString lgpl21 = QStringLiteral("LGPL 2.1");
    return {
        {QStringLiteral("whisper.cpp und ggml"), mit},
        {QStringLiteral("ONNX Runtime"), mit},
        {QStringLiteral("Silero VAD (Modell)"), mit},
        {QStringLiteral("Qt 6"), QStringLiteral("LGPL 3.0")},
        {QStringLiteral("SQLite"), QStringLiteral("gemeinfrei")},
        {QStringLiteral("libsoxr"), lgpl21},
        {QStringLiteral("PulseAudio (libpulse)"), lgpl21},
        {QStringLiteral("nlohmann/json"), mit},
        {QStringLiteral("Xlib, XInput, XTest, xkbcommon"), mit},
    };
}

QList<LegalDocument> legalDocuments()
{
    return {{QStringLiteral("Datenschutz"), QStringLiteral(":/legal/datenschutz.md")}};
}

} // namespace AboutInfo
