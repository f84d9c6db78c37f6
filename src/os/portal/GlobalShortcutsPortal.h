#pragma once

#include "os/portal/PortalFailure.h"
#include "os/portal/PortalShortcut.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QDBusServiceWatcher;

// A client of the desktop's GlobalShortcuts portal: one session per set of
// shortcuts, our shortcuts bound in it with the triggers we would like, and
// the press (Activated) and release (Deactivated) of each. The shortcuts go
// both into CreateSession's options (KDE Plasma 5.27 reads them only there
// and ignores BindShortcuts' list) and into BindShortcuts (the others), so a
// changed set opens a new session. The desktop decides the triggers (the
// user may pick others in its dialog); the ones it assigned are kept here.
class GlobalShortcutsPortal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalShortcutsPortal)

public:
    struct Shortcut {
        QString id;
        QString description;
        QString preferredTrigger; // in the portal's notation, e.g. "CTRL+SHIFT+F9"
    };

    explicit GlobalShortcutsPortal(QDBusConnection connection, QObject* parent = nullptr);
    ~GlobalShortcutsPortal() override;

    // Opens a session with these shortcuts and binds them (the last call
    // wins while one is still on its way).
    void bind(QList<Shortcut> shortcuts);
    // Ends the session; bind opens a new one.
    void close();
    // Asks, without binding anything, whether the desktop offers the portal
    // at all; `offered` answers once, later, on the main thread.
    void checkOffered(std::function<void(bool offered)> answer);

    bool isBound() const { return m_bound; }
    // The trigger the desktop assigned to a shortcut, in its own words
    // ("Strg+F9"); empty while unknown or unassigned.
    QString triggerDescription(const QString& id) const { return m_triggers.value(id); }
    // Whether the desktop listed this shortcut as bound; a desktop that
    // answers a bind with no shortcut never sends its press.
    bool isAssigned(const QString& id) const { return m_triggers.contains(id); }

signals:
    void activated(const QString& id);
    void deactivated(const QString& id);
    void bound();
    void triggersChanged();
    void failed(PortalFailure failure);

private slots:
    void handleActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                         const QVariantMap& options);
    void handleDeactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                           const QVariantMap& options);
    void handleShortcutsChanged(const QDBusObjectPath& session, const QList<PortalShortcut>& shortcuts);
    void handleSessionClosed();

private:
    void openSession();
    void bindSession();
    void listSession();
    void finishBinding();
    void takeTriggers(const QVariant& shortcuts);
    void fail(PortalFailure failure);
    void forgetSession();

    QDBusConnection m_connection;
    QDBusServiceWatcher* m_watcher;
    QString m_session;
    // Opening, binding or listing: one session's set-up on its way.
    bool m_busy = false;
    bool m_bound = false;
    bool m_hasPending = false;
    QList<Shortcut> m_pending;
    QList<PortalShortcut> m_sessionShortcuts;
    QHash<QString, QString> m_triggers;
};
