#pragma once

#include <QDBusConnection>
#include <QString>

// Tells the desktop portal which application this program is, before any
// other portal call on the connection: newer portals (xdg-desktop-portal
// 1.20) refuse GlobalShortcuts to a program outside a sandbox that has not
// registered. Older ones have no such interface; the call then fails and
// changes nothing. D-Bus keeps the order of one connection's messages, so
// the portal calls sent after this one find the application registered.
class PortalRegistry {
public:
    // Our application id, as the desktop entry and the metadata name it.
    static const QString applicationId;

    static void registerApplication(const QDBusConnection& connection);
};
