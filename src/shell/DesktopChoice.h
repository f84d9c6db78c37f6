#pragma once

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
    enum class Session { x11, unsupported };

    struct Detection {
        Session session = Session::unsupported;
        // For an unsupported session: one German sentence for the user and
        // one line for the log.
        QString userMessage;
        QString logLine;
    };

    static Detection detect(const QProcessEnvironment& environment);

    // Needs the application object. The services' help (the permissions
    // step's "open settings") explains what this session needs.
    static std::unique_ptr<DesktopServices> open(Session session, TimerSource& timers, AudioInput& microphone);
};
