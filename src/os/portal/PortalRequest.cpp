#include "PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

const QString PortalRequest::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString PortalRequest::path = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

QString PortalRequest::newToken(const QString& prefix)
{
    static unsigned counter = 0;
    return QStringLiteral("talvinko_%1%2").arg(prefix).arg(++counter);
}

PortalRequest::PortalRequest(QDBusConnection connection, QString requestPath, Done done, QObject* context)
    : QObject(context)
    , m_connection(std::move(connection))
    , m_path(std::move(requestPath))
    , m_done(std::move(done))
{
    m_connection.connect(service, m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(handleResponse(uint, QVariantMap)));
}

void PortalRequest::call(const QDBusConnection& connection, const QString& interface, const QString& method,
                         QVariantList arguments, QVariantMap options, QObject* context, Done done)
{
    const QString token = newToken(QStringLiteral("request"));
    // The frontend names the request after the caller: ":1.42" -> "1_42".
    QString sender = connection.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    auto* request = new PortalRequest(connection, requestPath, std::move(done), context);

    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request,
                     [request, requestPath](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                         if (reply.isError())
                             request->finish(failed, {{QStringLiteral("error"), reply.error().message()}});
                         else if (reply.value().path() != requestPath)
                             // An older portal that ignores the token: follow the path it chose.
                             request->m_connection.connect(service, reply.value().path(), requestInterface,
                                                           QStringLiteral("Response"), request,
                                                           SLOT(handleResponse(uint, QVariantMap)));
                     });
}

QString PortalRequest::sessionHandle(const QVariantMap& results)
{
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    if (handle.canConvert<QDBusObjectPath>() && handle.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return handle.value<QDBusObjectPath>().path();
    return handle.toString();
}

void PortalRequest::handleResponse(uint response, const QVariantMap& results) { finish(response, results); }

void PortalRequest::finish(unsigned response, const QVariantMap& results)
{
    if (m_finished)
        return;
    m_finished = true;
    m_connection.disconnect(service, m_path, requestInterface, QStringLiteral("Response"), this,
                            SLOT(handleResponse(uint, QVariantMap)));
    const Done done = std::move(m_done);
    deleteLater();
    done(response, results);
}
