#include "PortalRegistry.h"

#include "core/Logging.h"
#include "os/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

const QString PortalRegistry::applicationId = QStringLiteral("com.talvinko.app");

void PortalRegistry::registerApplication(const QDBusConnection& connection)
{
    QDBusMessage message = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                                          QStringLiteral("org.freedesktop.host.portal.Registry"),
                                                          QStringLiteral("Register"));
    message << applicationId << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<> reply = *call;
        if (reply.isError())
            qCInfo(lcDesktop).noquote() << "[Talvinko] The desktop portal registers no applications:"
                                        << reply.error().message();
        else
            qCInfo(lcDesktop).noquote() << "[Talvinko] Registered with the desktop portal as" << applicationId;
    });
}
