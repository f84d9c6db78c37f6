#include "RemoteDesktopPortal.h"

#include "core/Logging.h"
#include "os/portal/PortalRequest.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
constexpr unsigned keyboardDevice = 1;
// Kept until the user withdraws it in the desktop's settings.
constexpr unsigned persistUntilRevoked = 2;

} // namespace

RemoteDesktopPortal::RemoteDesktopPortal(QDBusConnection connection, TokenStore tokens, TimerSource& timers,
                                         QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_tokens(std::move(tokens))
    , m_watcher(new QDBusServiceWatcher(PortalRequest::service, m_connection,
                                        QDBusServiceWatcher::WatchForUnregistration, this))
    , m_timers(timers)
    , m_pauseTimer(timers.createTimer())
{
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (!m_session.isEmpty() || m_starting)
            fail(PortalFailure::lost);
    });
}

RemoteDesktopPortal::~RemoteDesktopPortal()
{
    if (!m_session.isEmpty())
        m_connection.call(QDBusMessage::createMethodCall(PortalRequest::service, m_session,
                                                         PortalRequest::sessionInterface, QStringLiteral("Close")),
                          QDBus::NoBlock);
}

void RemoteDesktopPortal::start()
{
    if (m_starting || m_started)
        return;
    m_starting = true;
    // The interface's version says whether a session can be restored.
    QDBusMessage get = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setArguments({remoteDesktopInterface, QStringLiteral("version")});
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (reply.isError()) {
            qCWarning(lcDesktop).noquote() << "[Talvinko] RemoteDesktop portal missing:" << reply.error().message();
            fail(PortalFailure::missing);
            return;
        }
        const unsigned version = reply.value().variant().toUInt();
        const QVariantMap options{
            {QStringLiteral("session_handle_token"), PortalRequest::newToken(QStringLiteral("typing"))}};
        PortalRequest::call(m_connection, remoteDesktopInterface, QStringLiteral("CreateSession"), {}, options, this,
                            [this, version](unsigned response, const QVariantMap& results) {
                                if (response != PortalRequest::success) {
                                    fail(response == PortalRequest::failed ? PortalFailure::missing
                                                                           : PortalFailure::refused);
                                    return;
                                }
                                m_session = PortalRequest::sessionHandle(results);
                                m_connection.connect(PortalRequest::service, m_session, PortalRequest::sessionInterface,
                                                     QStringLiteral("Closed"), this, SLOT(handleSessionClosed()));
                                selectDevices(version);
                            });
    });
}

void RemoteDesktopPortal::selectDevices(unsigned version)
{
    QVariantMap options{{QStringLiteral("types"), keyboardDevice}};
    if (version >= 2) {
        options.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
        const QString token = m_tokens.load ? m_tokens.load() : QString();
        if (!token.isEmpty())
            options.insert(QStringLiteral("restore_token"), token);
    }
    PortalRequest::call(m_connection, remoteDesktopInterface, QStringLiteral("SelectDevices"),
                        {QVariant::fromValue(QDBusObjectPath(m_session))}, options, this,
                        [this](unsigned response, const QVariantMap&) {
                            if (response != PortalRequest::success) {
                                fail(response == PortalRequest::cancelled ? PortalFailure::refused
                                                                          : PortalFailure::lost);
                                return;
                            }
                            startSession();
                        });
}

void RemoteDesktopPortal::startSession()
{
    PortalRequest::call(m_connection, remoteDesktopInterface, QStringLiteral("Start"),
                        {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {}, this,
                        [this](unsigned response, const QVariantMap& results) {
                            if (response != PortalRequest::success
                                || (results.value(QStringLiteral("devices")).toUInt() & keyboardDevice) == 0) {
                                fail(response == PortalRequest::failed ? PortalFailure::lost
                                                                       : PortalFailure::refused);
                                return;
                            }
                            const QString token = results.value(QStringLiteral("restore_token")).toString();
                            if (!token.isEmpty() && m_tokens.save)
                                m_tokens.save(token);
                            m_starting = false;
                            m_started = true;
                            emit started();
                        });
}

void RemoteDesktopPortal::keysym(int keysym, bool pressed)
{
    if (!m_started)
        return;
    m_keys.push_back({.keysym = keysym, .pressed = pressed, .action = {}, .pause = {}});
    if (!m_keyInFlight)
        sendNextKey();
}

void RemoteDesktopPortal::then(std::function<void()> action, std::chrono::milliseconds pause)
{
    if (!m_started)
        return;
    m_keys.push_back({.keysym = 0, .pressed = false, .action = std::move(action), .pause = pause});
    if (!m_keyInFlight)
        sendNextKey();
}

void RemoteDesktopPortal::sendNextKey()
{
    while (!m_keys.empty() && m_started && m_keys.front().action) {
        Step step = std::move(m_keys.front());
        m_keys.pop_front();
        step.action();
        if (step.pause > std::chrono::milliseconds(0)) {
            m_keyInFlight = true;
            m_pauseTimer->start(step.pause, false, [this] {
                m_keyInFlight = false;
                sendNextKey();
            });
            return;
        }
    }
    if (m_keys.empty() || !m_started)
        return;
    Step step = std::move(m_keys.front());
    m_keys.pop_front();
    const int keysym = step.keysym;
    const bool pressed = step.pressed;
    QDBusMessage message = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::path, remoteDesktopInterface, QStringLiteral("NotifyKeyboardKeysym"));
    message.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap(), keysym,
                          static_cast<unsigned>(pressed ? 1 : 0)});
    m_keyInFlight = true;
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        m_keyInFlight = false;
        if (finished->isError() && m_started) {
            qCWarning(lcDesktop).noquote() << "[Talvinko] RemoteDesktop key refused:" << finished->error().message();
            fail(PortalFailure::lost);
            return;
        }
        sendNextKey();
    });
}

void RemoteDesktopPortal::handleSessionClosed() { fail(PortalFailure::lost); }

void RemoteDesktopPortal::fail(PortalFailure failure)
{
    forgetSession();
    emit failed(failure);
}

void RemoteDesktopPortal::forgetSession()
{
    if (!m_session.isEmpty())
        m_connection.disconnect(PortalRequest::service, m_session, PortalRequest::sessionInterface,
                                QStringLiteral("Closed"), this, SLOT(handleSessionClosed()));
    m_session.clear();
    m_keys.clear();
    m_pauseTimer->stop();
    m_keyInFlight = false;
    m_starting = false;
    m_started = false;
}
