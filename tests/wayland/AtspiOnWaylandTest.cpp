// The window the accessibility bus reports active, with native Wayland
// programs as on GNOME and KDE, where the X server never sees them: here two
// Qt fields under the headless sway, the focus moved by sway's IPC.
#include "os/linux/AtspiSession.h"
#include "os/wayland/SwayWorkspace.h"

#include "TextFieldProcess.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

bool waitUntilActive(const TextFieldProcess& field)
{
    return TextFieldProcess::pollUntil(
        [&] {
            const auto window = AtspiSession::instance().activeWindow();
            return window && window->processIdentifier == field.pid();
        },
        10s);
}

TEST(AtspiOnWayland, FollowsTheActiveWindowOfNativeWaylandPrograms)
{
    AtspiSession::instance();
    SwayWorkspace sway(SwayIpc(QProcessEnvironment::systemEnvironment().value(QStringLiteral("SWAYSOCK"))));
    TextFieldProcess first;
    ASSERT_TRUE(first.start(QStringLiteral("Erstes Feld")));
    ASSERT_TRUE(waitUntilActive(first));
    const auto firstContainer = sway.frontmostApplication();
    ASSERT_TRUE(firstContainer.has_value());
    const AtspiWindow firstWindow = *AtspiSession::instance().activeWindow();
    EXPECT_EQ(firstWindow.applicationName, QStringLiteral("talvinko_text_field_helper"));

    TextFieldProcess second;
    ASSERT_TRUE(second.start(QStringLiteral("Zweites Feld")));
    ASSERT_TRUE(waitUntilActive(second));

    sway.activate(*firstContainer);
    ASSERT_TRUE(waitUntilActive(first));
    EXPECT_EQ(AtspiSession::instance().activeWindow(), firstWindow);
    second.stop();
    first.stop();
}

} // namespace
