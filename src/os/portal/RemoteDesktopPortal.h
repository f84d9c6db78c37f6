#pragma once

#include "core/TimerSource.h"
#include "os/portal/PortalFailure.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <memory>
#include <functional>
#include <utility>

class QDBusServiceWatcher;

// A client of the desktop's RemoteDesktop portal for the keyboard only. The
// desktop asks the user once when the session starts; the session is then
// held for the program's lifetime, so one consent serves every dictation.
// Where the portal can restore a session, its token is kept (through the
// given store) and the next start needs no dialog.
class RemoteDesktopPortal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteDesktopPortal)

public:
    struct TokenStore {
        std::function<QString()> load;
        std::function<void(const QString&)> save;
    };

    RemoteDesktopPortal(QDBusConnection connection, TokenStore tokens, TimerSource& timers,
                        QObject* parent = nullptr);
    ~RemoteDesktopPortal() override;

    // Creates the session and asks for the keyboard (the desktop's dialog);
    // does nothing while a start is under way or the session runs.
    void start();
    bool isStarted() const { return m_started; }

    // One key of the layout by its keysym; nothing before the session has
    // started. Returns at once: the keys go out one by one, each after the
    // portal has answered the one before, because the portal handles its
    // calls on several threads and would otherwise reorder them.
    void keysym(int keysym, bool pressed);
    // Runs `action` once every key queued before it has been delivered, and
    // holds the keys queued after it for `pause` more: a clipboard change
    // must wait for the paste before it, and the pasting application needs
    // a moment to read the clipboard before it changes again.
    void then(std::function<void()> action, std::chrono::milliseconds pause);

signals:
    void started();
    void failed(PortalFailure failure);

private slots:
    void handleSessionClosed();

private:
    void sendNextKey();
    void selectDevices(unsigned version);
    void startSession();
    void fail(PortalFailure failure);
    void forgetSession();

    QDBusConnection m_connection;
    TokenStore m_tokens;
    QDBusServiceWatcher* m_watcher;
    QString m_session;
    bool m_starting = false;
    bool m_started = false;
    struct Step {
        int keysym = 0;
        bool pressed = false;
        std::function<void()> action; // instead of a key
        std::chrono::milliseconds pause{0};
    };

    TimerSource& m_timers;
    std::unique_ptr<Timer> m_pauseTimer;
    bool m_keyInFlight = false;
    std::deque<Step> m_keys;
};
