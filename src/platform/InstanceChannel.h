#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;

// The running Talvinko's door: a local socket beside the single-instance
// lock. A second start cannot run (two would type every text twice), but it
// knocks, and the running one shows a window, so launching Talvinko from the
// application menu always brings it up. The same door takes the push-to-talk
// key as commands (`talvinko --press` and so on), for desktops that keep the
// keys to themselves and bind them to a command instead, and for scripts;
// and the history's commands (`--paste-last`, `--history`).
class InstanceChannel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstanceChannel)

public:
    enum class Command { press, release, releaseWithoutReturn, toggle, cancel, pasteLast, showHistory };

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

    // Hands a command to the running instance and waits at most `timeoutMs`
    // for its receipt; true when the instance took it. Plain POSIX calls: it
    // runs before (and instead of) any Qt application object, so that a key
    // binding's command costs next to nothing.
    static bool sendCommand(const QString& socketPath, Command command, int timeoutMs = 2000);

    // The line a command travels as, and back.
    static QByteArray requestLine(Command command);
    static std::optional<Command> commandOfLine(const QByteArray& line);

signals:
    void showRequested();
    void commandReceived(InstanceChannel::Command command);

private:
    void accept();

    QString m_socketPath;
    QLocalServer* m_server;
};
