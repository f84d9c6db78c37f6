#include "Permission.h"

namespace Permissions {

QString rawValue(Permission permission)
{
    switch (permission) {
    case Permission::microphone:
        return QStringLiteral("Mikrofon");
    case Permission::accessibility:
        return QStringLiteral("Bedienungshilfen");
    case Permission::inputMonitoring:
        return QStringLiteral("Eingabeüberwachung");
    }
    Q_UNREACHABLE();
}

QString reasonText(Permission permission)
{
    switch (permission) {
    case Permission::microphone:
        return QStringLiteral("Wird benötigt, um deine Stimme für das Diktat aufzunehmen.");
    case Permission::accessibility:
        return QStringLiteral("Wird benötigt, um den transkribierten Text in dein aktives Fenster zu tippen.");
    case Permission::inputMonitoring:
        return QStringLiteral("Wird benötigt, um den Push-to-Talk-Hotkey (z. B. die Fn-Taste) zu erkennen.");
    }
    Q_UNREACHABLE();
}

} // namespace Permissions
