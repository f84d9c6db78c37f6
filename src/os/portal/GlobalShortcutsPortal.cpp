#include "GlobalShortcutsPortal.h"

#include "core/Logging.h"
#include "os/portal/PortalRequest.h"
#include "os/portal/PortalShortcut.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

} // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_watcher(new QDBusServiceWatcher(PortalRequest::service, m_connection,
                                        QDBusServiceWatcher::WatchForUnregistration, this))
{
    PortalShortcut::registerMetaTypes();
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (!m_session.isEmpty() || m_busy)
            fail(PortalFailure::lost);
    });
    const bool listening
        = m_connection.connect(PortalRequest::service, PortalRequest::path, shortcutsInterface,
                               QStringLiteral("Activated"), this,
                               SLOT(handleActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)))
        && m_connection.connect(PortalRequest::service, PortalRequest::path, shortcutsInterface,
                                QStringLiteral("Deactivated"), this,
                                SLOT(handleDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)))
        && m_connection.connect(PortalRequest::service, PortalRequest::path, shortcutsInterface,
                                QStringLiteral("ShortcutsChanged"), this,
                                SLOT(handleShortcutsChanged(QDBusObjectPath, QList<PortalShortcut>)));
    if (!listening)
        qCWarning(lcDesktop).noquote() << "[Talvinko] Cannot listen to the GlobalShortcuts portal:"
                                       << m_connection.lastError().message();
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() { close(); }

void GlobalShortcutsPortal::checkOffered(std::function<void(bool offered)> answer)
{
    // The frontend answers for every portal it knows; one without a backend
    // for it (GNOME before 48) has no such interface.
    QDBusMessage get
        = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answer = std::move(answer)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                answer(!QDBusPendingReply<QDBusVariant>(*call).isError());
            });
}

void GlobalShortcutsPortal::bind(QList<Shortcut> shortcuts)
{
    m_pending = std::move(shortcuts);
    m_hasPending = true;
    if (!m_busy)
        openSession();
}

void GlobalShortcutsPortal::close()
{
    if (m_session.isEmpty())
        return;
    m_connection.call(QDBusMessage::createMethodCall(PortalRequest::service, m_session, PortalRequest::sessionInterface,
                                                     QStringLiteral("Close")),
                      QDBus::NoBlock);
    forgetSession();
}

void GlobalShortcutsPortal::openSession()
{
    // A desktop that reads the shortcuts only when the session opens keeps
    // the old ones in an open session: a new set gets a new session.
    close();
    m_busy = true;
    m_hasPending = false;
    m_sessionShortcuts.clear();
    for (const Shortcut& shortcut : std::as_const(m_pending))
        m_sessionShortcuts.append({shortcut.id,
                                   {{QStringLiteral("description"), shortcut.description},
                                    {QStringLiteral("preferred_trigger"), shortcut.preferredTrigger}}});
    const QVariantMap options{{QStringLiteral("session_handle_token"), PortalRequest::newToken(QStringLiteral("keys"))},
                              {QStringLiteral("shortcuts"), QVariant::fromValue(m_sessionShortcuts)}};
    PortalRequest::call(m_connection, shortcutsInterface, QStringLiteral("CreateSession"), {}, options, this,
                        [this](unsigned response, const QVariantMap& results) {
                            if (response != PortalRequest::success) {
                                qCWarning(lcDesktop).noquote()
                                    << "[Talvinko] GlobalShortcuts session refused:" << response
                                    << results.value(QStringLiteral("error")).toString();
                                fail(response == PortalRequest::failed ? PortalFailure::missing
                                                                       : PortalFailure::refused);
                                return;
                            }
                            m_session = PortalRequest::sessionHandle(results);
                            m_connection.connect(PortalRequest::service, m_session, PortalRequest::sessionInterface,
                                                 QStringLiteral("Closed"), this, SLOT(handleSessionClosed()));
                            bindSession();
                        });
}

void GlobalShortcutsPortal::bindSession()
{
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session)),
                                 QVariant::fromValue(m_sessionShortcuts), QString()};
    PortalRequest::call(m_connection, shortcutsInterface, QStringLiteral("BindShortcuts"), arguments, {}, this,
                        [this](unsigned response, const QVariantMap& results) {
                            if (response != PortalRequest::success) {
                                fail(response == PortalRequest::failed ? PortalFailure::lost
                                                                       : PortalFailure::refused);
                                return;
                            }
                            takeTriggers(results.value(QStringLiteral("shortcuts")));
                            // KDE Plasma 5.27 answers the bind with an empty
                            // list; the session's list says what it took from
                            // CreateSession.
                            if (m_triggers.isEmpty() && !m_sessionShortcuts.isEmpty())
                                listSession();
                            else
                                finishBinding();
                        });
}

void GlobalShortcutsPortal::listSession()
{
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(m_session))};
    PortalRequest::call(m_connection, shortcutsInterface, QStringLiteral("ListShortcuts"), arguments, {}, this,
                        [this](unsigned response, const QVariantMap& results) {
                            if (response == PortalRequest::success)
                                takeTriggers(results.value(QStringLiteral("shortcuts")));
                            finishBinding();
                        });
}

void GlobalShortcutsPortal::finishBinding()
{
    m_busy = false;
    m_bound = true;
    // Told only now: a guide asked meanwhile would find the session unbound.
    emit triggersChanged();
    QStringList missing;
    for (const PortalShortcut& shortcut : std::as_const(m_sessionShortcuts))
        if (!m_triggers.contains(shortcut.id))
            missing << shortcut.id;
    if (!missing.isEmpty())
        qCWarning(lcDesktop).noquote() << "[Talvinko] The desktop bound none of these shortcuts:"
                                       << missing.join(QStringLiteral(", "));
    emit bound();
    if (m_hasPending)
        openSession();
}

void GlobalShortcutsPortal::takeTriggers(const QVariant& shortcuts)
{
    m_triggers.clear();
    for (const PortalShortcut& shortcut : PortalShortcut::listFrom(shortcuts))
        m_triggers.insert(shortcut.id, shortcut.properties.value(QStringLiteral("trigger_description")).toString());
}

void GlobalShortcutsPortal::handleActivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                            const QVariantMap&)
{
    qCDebug(lcDesktop).noquote() << "[Talvinko] Shortcut activated:" << id << "session" << session.path();
    if (session.path() == m_session && !m_session.isEmpty())
        emit activated(id);
}

void GlobalShortcutsPortal::handleDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong,
                                              const QVariantMap&)
{
    if (session.path() == m_session && !m_session.isEmpty())
        emit deactivated(id);
}

void GlobalShortcutsPortal::handleShortcutsChanged(const QDBusObjectPath& session,
                                                   const QList<PortalShortcut>& shortcuts)
{
    if (session.path() == m_session && !m_session.isEmpty()) {
        takeTriggers(QVariant::fromValue(shortcuts));
        emit triggersChanged();
    }
}

void GlobalShortcutsPortal::handleSessionClosed() { fail(PortalFailure::lost); }

void GlobalShortcutsPortal::fail(PortalFailure failure)
{
    forgetSession();
    m_busy = false;
    emit failed(failure);
}

void GlobalShortcutsPortal::forgetSession()
{
    if (!m_session.isEmpty())
        m_connection.disconnect(PortalRequest::service, m_session, PortalRequest::sessionInterface,
                                QStringLiteral("Closed"), this, SLOT(handleSessionClosed()));
    m_session.clear();
    m_bound = false;
}
