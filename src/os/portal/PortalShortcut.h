#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One entry of the GlobalShortcuts portal's shortcut lists (D-Bus
// "(sa{sv})"): our id and its properties ("description" and
// "preferred_trigger" from us, "trigger_description" from the desktop).
struct PortalShortcut {
    QString id;
    QVariantMap properties;

    // Registers the types of the portal's signals with Qt and Qt DBus; call
    // before connecting to them.
    static void registerMetaTypes();
    // A list inside a portal's results map arrives as an unread argument.
    static QList<PortalShortcut> listFrom(const QVariant& value);
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

Q_DECLARE_METATYPE(PortalShortcut)
