#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

class AudioInput;
class DesktopServices;
class TimerSource;

// The one place that knows which desktop sessions Talvinko serves and with
// which services. `detect` reads the session from the environment the
// desktop set (before the application object exists, so an unsupported
// session is told without touching a display); `open` builds that session's
// services once the application object runs.
class DesktopChoice {
public:
    // wlroots: sway and the other compositors built on wlroots, through
    // their Wayland protocols and key bindings. portal: GNOME or KDE Plasma
    // on Wayland, through the desktop portals, with our windows on the
    // desktop's X server (XWayland).
    enum class Session { x11, wlroots, portal, unsupported };

    struct Detection {
        Session session = Session::unsupported;
        // The Qt platform plug-in the session needs ("xcb"), set before the
        // application object exists; empty for Qt's own choice.
        QByteArray qtPlatform;
        // For an unsupported session: one German sentence for the user and
        // one line for the log.
        QString userMessage;
        QString logLine;
        // For wlroots: which compositor, and its IPC socket where it has one.
        QString compositor;
        QString swaySocket;
    };

    static Detection detect(const QProcessEnvironment& environment);

    // Needs the application object. The services' help (the permissions
    // step's "open settings") explains what this session needs.
    static std::unique_ptr<DesktopServices> open(const Detection& detection, TimerSource& timers,
                                                 AudioInput& microphone);
};
