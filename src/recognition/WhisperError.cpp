#include "WhisperError.h"

QString WhisperError::localizedDescription() const
{
    switch (kind) {
    case Kind::modelNotFound:
        return QStringLiteral("Modelldatei nicht gefunden: ") + fileName;
    case Kind::loadFailed:
        return QStringLiteral("Modell konnte nicht geladen werden: ") + fileName;
    case Kind::noComputeBackend:
        return QStringLiteral("Modell konnte nicht geladen werden: ") + fileName
            + QStringLiteral(". Die Rechenbibliotheken für diesen Prozessor fehlen oder laufen hier nicht; "
                             "installiere Talvinko neu.");
    }
    Q_UNREACHABLE();
}
