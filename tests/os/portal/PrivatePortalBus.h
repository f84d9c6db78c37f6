#pragma once

#include <QDBusConnection>
#include <QDBusInterface>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

// A session bus of our own with the real xdg-desktop-portal on it, backed by
// the fake desktop side (fake_portal_backend.py): nothing reaches the
// session's own bus or portals. Tests drive the fake through control().
// Alternatively the bus holds a fake of a newer portal frontend
// (fake_registering_portal.py) that wants programs registered.
class PrivatePortalBus {
public:
    // Whether the desktop offers the GlobalShortcuts portal (GNOME before
    // 48 does not).
    enum class Shortcuts { offered, missing };
    enum class Frontend { real, registering };

    explicit PrivatePortalBus(Shortcuts shortcuts = Shortcuts::offered, Frontend frontend = Frontend::real);
    ~PrivatePortalBus();
    PrivatePortalBus(const PrivatePortalBus&) = delete;
    PrivatePortalBus& operator=(const PrivatePortalBus&) = delete;

    // Empty when everything runs; otherwise what failed to start.
    QString problem() const { return m_problem; }
    QString address() const { return m_address; }
    // Our connection to the bus, as a program's session bus would be.
    QDBusConnection connection() const;
    QDBusInterface& control() { return *m_control; }

    // What the keys the fake desktop received typed: each press of a
    // character's keysym, "⏎" for Return, "^" before a key pressed with
    // Control held.
    QString typed();
    // CLOCK_MONOTONIC time of the last key the fake desktop received, in
    // milliseconds (std::chrono::steady_clock's clock on Linux); 0 before any.
    qint64 lastKeyTime();

    // Ends the portal frontend, as a crash or an update of the desktop would.
    void stopPortal();

    // Runs the event loop until `done` holds or the time is up.
    static bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    bool startBus();
    bool startProcess(QProcess& process, const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment);

    QTemporaryDir m_dir;
    QString m_problem;
    QString m_address;
    qint64 m_busPid = 0;
    QString m_connectionName;
    QProcess m_backend;
    QProcess m_portal;
    std::unique_ptr<QDBusInterface> m_control;
};
