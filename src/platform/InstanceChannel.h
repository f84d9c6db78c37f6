#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// The running Talvinko's door for a second start: a local socket beside the
// single-instance lock. A second start cannot run (two would type every text
// twice), but it knocks, and the running one shows a window, so launching
// Talvinko from the application menu always brings it up.
class InstanceChannel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceChannel)

public:
    explicit InstanceChannel(QString socketPath, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // "talvinko.socket" in the lock's folder.
    static QString socketPathBesideLock(const QString& lockPath);

    // Opens the door. Only the lock holder calls this, so a socket file left
    // by a process that died is stale and replaced.
    bool listen();

    // From the second start: asks the running instance to show itself.
    // Waits at most `timeoutMs`; true when the request was delivered.
    static bool requestShow(const QString& socketPath, int timeoutMs = 2000);

signals:
    void showRequested();

private:
    void accept();

    QString m_socketPath;
    QLocalServer* m_server;
};
