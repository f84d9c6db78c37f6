#include "DesktopChoice.h"

#include "os/portal/PortalDesktop.h"
#include "os/x11/X11Desktop.h"

#include <QDBusConnection>
#include <QMessageBox>

#include <algorithm>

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

void showPortalHelp()
{
    QMessageBox::information(
        nullptr, QStringLiteral("Talvinko"),
        QStringLiteral("Unter GNOME und KDE Plasma (Wayland) fragt der Desktop beim Start von Talvinko, ob Talvinko "
                       "die Tastatur fernsteuern darf (so gelangt der Text ins Fenster vorne): erlaube es im Dialog. "
                       "Die Diktiertaste meldet der Desktop über seine globalen Tastenkürzel; wo er das nicht "
                       "kann (GNOME vor Version 48), richte ein eigenes Tastenkürzel ein, das „talvinko --toggle“ "
                       "ausführt. Hast du den Dialog abgelehnt, beende Talvinko und starte es neu."));
}

// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
bool desktopIs(const QProcessEnvironment& environment, QLatin1String name)
{
    const QStringList desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'));
    return std::any_of(desktops.begin(), desktops.end(),
                       [name](const QString& desktop) { return desktop.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

DesktopChoice::Detection DesktopChoice::detect(const QProcessEnvironment& environment)
{
    // A Wayland session usually also offers an X server (XWayland), which
    // only reaches the X11 programs' windows: the Wayland markers win.
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    const bool portalDesktop
        = desktopIs(environment, QLatin1String("GNOME")) || desktopIs(environment, QLatin1String("KDE"));
    if (wayland && portalDesktop) {
        if (environment.value(QStringLiteral("DISPLAY")).isEmpty())
            return {.session = Session::unsupported,
                    .qtPlatform = {},
                    .userMessage = QStringLiteral("Talvinko braucht unter Wayland den X-Server des Desktops "
                                                  "(XWayland), der hier nicht läuft; schalte XWayland in den "
                                                  "Einstellungen deines Desktops ein."),
                    .logLine = QStringLiteral("[Talvinko] Unsupported session: Wayland (%1) without XWayland")
                                   .arg(describe(environment))};
        return {.session = Session::portal, .qtPlatform = "xcb", .userMessage = {}, .logLine = {}};
    }
    if (wayland) {
        return {.session = Session::unsupported,
                .qtPlatform = {},
                .userMessage = QStringLiteral("Talvinko läuft bisher nur in einer X11-Sitzung; melde dich mit einer "
                                              "X11-Sitzung an (in der Anmeldung oft „Xorg“ genannt)."),
                .logLine = QStringLiteral("[Talvinko] Unsupported session: Wayland (%1)").arg(describe(environment))};
    }
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return {.session = Session::x11, .qtPlatform = {}, .userMessage = {}, .logLine = {}};
    return {.session = Session::unsupported,
            .qtPlatform = {},
            .userMessage = QStringLiteral("Talvinko findet keine grafische Sitzung; starte es in deiner "
                                          "Desktop-Sitzung, nicht auf einer Textkonsole."),
            .logLine = QStringLiteral("[Talvinko] Unsupported session: no DISPLAY or WAYLAND_DISPLAY")};
}

std::unique_ptr<DesktopServices> DesktopChoice::open(Session session, TimerSource& timers, AudioInput& microphone)
{
    switch (session) {
    case Session::x11:
        return std::make_unique<X11Desktop>(timers, microphone, showX11Help);
    case Session::portal:
        return std::make_unique<PortalDesktop>(QDBusConnection::sessionBus(), timers, microphone, showPortalHelp);
    case Session::unsupported:
        break;
    }
    return nullptr;
}
