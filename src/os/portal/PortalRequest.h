#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// One call of a desktop portal that answers later: the portal returns a
// request object at once and sends its Response signal when the desktop (or
// the user, in a dialog) has decided. The request's path is known before the
// call from our unique bus name and a token of ours, so the answer is heard
// even when it comes before the call returns.
class PortalRequest final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortalRequest)

public:
    // The portal's response codes: 0 granted, 1 cancelled by the user,
    // 2 ended otherwise; ours: 3 the call itself failed (no portal, an error).
    enum Response : unsigned { success = 0, cancelled = 1, ended = 2, failed = 3 };
    using Done = std::function<void(unsigned response, const QVariantMap& results)>;

    // Calls `method` of `interface` on the portal with `arguments`, followed
    // by an options map that gets the handle token added. `done` runs once,
    // on the thread of `context`, unless the context is gone by then.
    static void call(const QDBusConnection& connection, const QString& interface, const QString& method,
                     QVariantList arguments, QVariantMap options, QObject* context, Done done);

    // The session a CreateSession response names: portals have sent it as a
    // string and as an object path.
    static QString sessionHandle(const QVariantMap& results);

    // A token unique within this process, usable as an object path element.
    static QString newToken(const QString& prefix);

    static const QString service;
    // The interface of the sessions the portals hand out (Close, Closed).
    static const QString sessionInterface;
    static const QString path;

private:
    PortalRequest(QDBusConnection connection, QString requestPath, Done done, QObject* context);

private slots:
    void handleResponse(uint response, const QVariantMap& results);

private:
    void finish(unsigned response, const QVariantMap& results);

    QDBusConnection m_connection;
    QString m_path;
    Done m_done;
    bool m_finished = false;
};
