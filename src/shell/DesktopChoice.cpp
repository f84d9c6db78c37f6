#include "DesktopChoice.h"

#include "os/portal/PortalDesktop.h"
#include "os/wayland/WlrootsDesktop.h"
#include "os/x11/X11Desktop.h"

#include <QCoreApplication>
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
    QMessageBox::information(nullptr, QStringLiteral("Talvinko"),
                             QStringLiteral("Unter X11 gibt es keine Berechtigung zu erteilen. Talvinko braucht "
                                            "die Erweiterungen "
                                            "XTest (Text eingeben) und XInput2 (Diktiertaste) des X-Servers; "
                                            "fehlt eine davon, "
                                            "starte die Sitzung mit einem X-Server, der sie anbietet."));
}

void showWlrootsHelp()
{
    QMessageBox::information(nullptr, QStringLiteral("Talvinko"),
                             QStringLiteral("Unter Wayland tippt Talvinko über die virtuelle Tastatur "
                                            "des Compositors und nutzt seine "
                                            "Zwischenablage-Steuerung (data control). sway, Hyprland "
                                            "und die anderen wlroots-Desktops "
                                            "bieten beides; fehlt eines, kann Talvinko hier keinen "
                                            "Text einfügen."));
}

// The compositors built on wlroots, as they name themselves in
// XDG_CURRENT_DESKTOP, and the one Talvinko knows the key binding of.
struct WlrootsCompositor {
    const char* desktopName;
    CompositorKeyBindingGuide::Compositor compositor;
};

constexpr WlrootsCompositor kWlrootsCompositors[] = {
    {"sway", CompositorKeyBindingGuide::Compositor::sway},
    {"Hyprland", CompositorKeyBindingGuide::Compositor::hyprland},
    {"river", CompositorKeyBindingGuide::Compositor::other},
    {"wayfire", CompositorKeyBindingGuide::Compositor::other},
    {"labwc", CompositorKeyBindingGuide::Compositor::other},
    {"wlroots", CompositorKeyBindingGuide::Compositor::other},
};

CompositorKeyBindingGuide::Compositor compositorNamed(const QString& name)
{
    for (const WlrootsCompositor& known : kWlrootsCompositors) {
        if (name.compare(QLatin1String(known.desktopName), Qt::CaseInsensitive) == 0)
            return known.compositor;
    }
    return CompositorKeyBindingGuide::Compositor::other;
}

// The wlroots compositor the session runs, by name; empty for any other.
QString wlrootsCompositor(const QProcessEnvironment& environment)
{
    if (!environment.value(QStringLiteral("SWAYSOCK")).isEmpty())
        return QStringLiteral("sway");
    if (!environment.value(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE")).isEmpty())
        return QStringLiteral("Hyprland");
    for (const QString& name : environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'))) {
        for (const WlrootsCompositor& known : kWlrootsCompositors) {
            if (name.compare(QLatin1String(known.desktopName), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(known.desktopName);
        }
    }
    return {};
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
                                   .arg(describe(environment)),
                    .compositor = {},
                    .swaySocket = {}};
        return {.session = Session::portal,
                .qtPlatform = "xcb",
                .userMessage = {},
                .logLine = {},
                .compositor = {},
                .swaySocket = {}};
    }
    if (wayland) {
        const QString compositor = wlrootsCompositor(environment);
        if (!compositor.isEmpty()) {
            return {.session = Session::wlroots,
                    .qtPlatform = {},
                    .userMessage = {},
                    .logLine = {},
                    .compositor = compositor,
                    .swaySocket = environment.value(QStringLiteral("SWAYSOCK"))};
        }
        return {.session = Session::unsupported,
                .qtPlatform = {},
                .userMessage = QStringLiteral("Talvinko läuft unter Wayland bisher mit sway und den anderen "
                                              "wlroots-Desktops, mit GNOME und mit KDE Plasma; melde dich dort oder "
                                              "mit einer X11-Sitzung an (in der Anmeldung oft „Xorg“ genannt)."),
                .logLine = QStringLiteral("[Talvinko] Unsupported session: Wayland (%1)").arg(describe(environment)),
                .compositor = {},
                .swaySocket = {}};
    }
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return {.session = Session::x11,
                .qtPlatform = {},
                .userMessage = {},
                .logLine = {},
                .compositor = {},
                .swaySocket = {}};
    return {.session = Session::unsupported,
            .qtPlatform = {},
            .userMessage = QStringLiteral("Talvinko findet keine grafische Sitzung; starte es in deiner "
                                          "Desktop-Sitzung, nicht auf einer Textkonsole."),
            .logLine = QStringLiteral("[Talvinko] Unsupported session: no DISPLAY or WAYLAND_DISPLAY"),
            .compositor = {},
            .swaySocket = {}};
}

std::unique_ptr<DesktopServices> DesktopChoice::open(const Detection& detection, TimerSource& timers,
                                                     AudioInput& microphone)
{
    switch (detection.session) {
    case Session::x11:
        return std::make_unique<X11Desktop>(timers, microphone, showX11Help);
    case Session::portal:
        return std::make_unique<PortalDesktop>(QDBusConnection::sessionBus(), timers, microphone, showPortalHelp);
    case Session::wlroots:
        return std::make_unique<WlrootsDesktop>(
            WlrootsDesktop::Session{.compositor = compositorNamed(detection.compositor),
                                    .swaySocket = detection.swaySocket,
                                    .programPath = QCoreApplication::applicationFilePath()},
            microphone, showWlrootsHelp);
    case Session::unsupported:
        break;
    }
    return nullptr;
}
