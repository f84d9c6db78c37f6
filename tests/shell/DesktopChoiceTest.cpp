#include "shell/DesktopChoice.h"

#include <gtest/gtest.h>

namespace {

struct SessionCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    DesktopChoice::Session session;
    const char* logPart;  // part of the log line; empty for a session we serve
};

class DesktopChoiceTable : public ::testing::TestWithParam<SessionCase> {};

TEST_P(DesktopChoiceTable, PicksTheSessionFromItsEnvironment)
{
    const SessionCase& c = GetParam();
    QProcessEnvironment environment;
    for (const auto& [name, value] : c.environment)
        environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));

    const DesktopChoice::Detection detection = DesktopChoice::detect(environment);

    EXPECT_EQ(detection.session, c.session);
    EXPECT_TRUE(detection.logLine.contains(QString::fromUtf8(c.logPart))) << detection.logLine.toStdString();
    // A session we cannot serve is told in one German sentence, one line.
    const bool unsupported = c.session == DesktopChoice::Session::unsupported;
    EXPECT_EQ(detection.userMessage.isEmpty(), !unsupported);
    EXPECT_EQ(detection.logLine.isEmpty(), !unsupported);
    EXPECT_FALSE(detection.userMessage.contains(QLatin1Char('\n')));
    // The portal desktops' windows and clipboard are on XWayland.
    EXPECT_EQ(detection.qtPlatform, c.session == DesktopChoice::Session::portal ? QByteArray("xcb") : QByteArray());
    if (unsupported) {
        EXPECT_TRUE(detection.userMessage.startsWith(QLatin1String("Talvinko"))) << detection.userMessage.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, DesktopChoiceTable,
    ::testing::Values(
        SessionCase{"x11", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, DesktopChoice::Session::x11, ""},
        // startx from a text console keeps the console's session type.
        SessionCase{"startxFromConsole", {{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "tty"}},
                    DesktopChoice::Session::x11, ""},
        SessionCase{"gnomeWaylandWithXWayland",
                    {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
                    DesktopChoice::Session::portal, ""},
        SessionCase{"kdeWaylandInADesktopList",
                    {{"DISPLAY", ":1"}, {"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "ubuntu:KDE"}},
                    DesktopChoice::Session::portal, ""},
        SessionCase{"gnomeWaylandWithoutXWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
                    DesktopChoice::Session::unsupported, "Wayland (GNOME) without XWayland"},
        SessionCase{"otherWaylandDesktop",
                    {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "Weston"}},
                    DesktopChoice::Session::unsupported, "Wayland (Weston)"},
        SessionCase{"waylandSessionType", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "wayland"}},
                    DesktopChoice::Session::unsupported, "Wayland (unknown desktop)"},
        SessionCase{"sway", {{"WAYLAND_DISPLAY", "wayland-1"}, {"SWAYSOCK", "/run/user/1000/sway-ipc.sock"}},
                    DesktopChoice::Session::wlroots, ""},
        SessionCase{"hyprland", {{"WAYLAND_DISPLAY", "wayland-1"}, {"HYPRLAND_INSTANCE_SIGNATURE", "abc"}},
                    DesktopChoice::Session::wlroots, ""},
        SessionCase{"riverByName", {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_CURRENT_DESKTOP", "river"}},
                    DesktopChoice::Session::wlroots, ""},
        SessionCase{"kdeWithoutXWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
                    DesktopChoice::Session::unsupported, "Wayland (KDE)"},
        SessionCase{"emptyDisplay", {{"DISPLAY", ""}}, DesktopChoice::Session::unsupported, "no DISPLAY"},
        SessionCase{"textConsole", {{"XDG_SESSION_TYPE", "tty"}}, DesktopChoice::Session::unsupported,
                    "no DISPLAY"}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

} // namespace
