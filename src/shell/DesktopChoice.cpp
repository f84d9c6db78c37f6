#include "DesktopChoice.h"

#include "os/wayland/WlrootsDesktop.h"
#include "os/x11/X11Desktop.h"

#include <QCoreApplication>

#include <QMessageBox>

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

} // namespace

DesktopChoice::Detection DesktopChoice::detect(const QProcessEnvironment& environment)
{
    // A Wayland session usually also offers an X server (XWayland), which
    // only reaches the X11 programs' windows: the Wayland markers win.
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (wayland) {
        const QString compositor = wlrootsCompositor(environment);
        if (!compositor.isEmpty()) {
            return {.session = Session::wlroots,
                    .userMessage = {},
                    .logLine = {},
                    .compositor = compositor,
                    .swaySocket = environment.value(QStringLiteral("SWAYSOCK"))};
        }
        return {.session = Session::unsupported,
                .userMessage = QStringLiteral("Talvinko läuft unter Wayland bisher nur mit sway und den anderen "
                                              "wlroots-Desktops; melde dich dort oder mit einer X11-Sitzung an "
                                              "(in "
                                              "der Anmeldung oft „Xorg“ genannt)."),
                .logLine = QStringLiteral("[Talvinko] Unsupported session: Wayland (%1)").arg(describe(environment)),
                .compositor = {},
                .swaySocket = {}};
    }
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return {.session = Session::x11, .userMessage = {}, .logLine = {}, .compositor = {}, .swaySocket = {}};
    return {.session = Session::unsupported,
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
