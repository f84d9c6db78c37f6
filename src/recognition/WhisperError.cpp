#include "WhisperError.h"

QString WhisperError::localizedDescription() const
{
    switch (kind) {
    case Kind::modelNotFound:
        return QStringLiteral("Modelldatei nicht gefunden: ") + fileName;
    case Kind::loadFailed:
        return QStringLiteral("Modell konnte nicht geladen werden: ") + fileName;
    }
    Q_UNREACHABLE();
}
