#include "DesktopChoice.h"

#include "os/x11/X11Desktop.h"

#include <QMessageBox>

namespace {

QString describe(const QProcessEnvironment& environment)
{
    const QString desktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return desktop.isEmpty() ? QStringLiteral("unknown desktop") : desktop;
}

void showX11Help()
{
    QMessageBox::information(
        nullptr, QStringLiteral("Talvinko"),
        QStringLiteral("Unter X11 gibt es keine Berechtigung zu erteilen. Talvinko braucht die Erweiterungen "
                       "XTest (Text eingeben) und XInput2 (Diktiertaste) des X-Servers; fehlt eine davon, "
                       "starte die Sitzung mit einem X-Server, der sie anbietet."));
}

} // namespace

DesktopChoice::Detection DesktopChoice::detect(const QProcessEnvironment& environment)
{
    // A Wayland session usually also offers an X server (XWayland), which
    // only reaches the X11 programs' windows: the Wayland markers win.
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (wayland) {
        return {.session = Session::unsupported,
                .userMessage = QStringLiteral("Talvinko läuft bisher nur in einer X11-Sitzung; melde dich mit einer "
                                              "X11-Sitzung an (in der Anmeldung oft „Xorg“ genannt)."),
                .logLine = QStringLiteral("[Talvinko] Unsupported session: Wayland (%1)").arg(describe(environment))};
    }
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return {.session = Session::x11, .userMessage = {}, .logLine = {}};
    return {.session = Session::unsupported,
            .userMessage = QStringLiteral("Talvinko findet keine grafische Sitzung; starte es in deiner "
                                          "Desktop-Sitzung, nicht auf einer Textkonsole."),
            .logLine = QStringLiteral("[Talvinko] Unsupported session: no DISPLAY or WAYLAND_DISPLAY")};
}

std::unique_ptr<DesktopServices> DesktopChoice::open(Session session, TimerSource& timers, AudioInput& microphone)
{
    switch (session) {
    case Session::x11:
        return std::make_unique<X11Desktop>(timers, microphone, showX11Help);
    case Session::unsupported:
        break;
    }
    return nullptr;
}
