// The window the accessibility bus reports active, against real Qt programs
// on the test desktop: on GNOME and KDE it is the only word on native
// Wayland programs, whose windows the X server never sees.
#include "os/linux/AtspiSession.h"
#include "os/x11/X11Workspace.h"

#include "TextFieldProcess.h"

#include <gtest/gtest.h>

#include <chrono>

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

TEST(AtspiSessionTest, FollowsTheActiveWindowFromProgramToProgram)
{
    AtspiSession::instance();
    TextFieldProcess first;
    ASSERT_TRUE(first.start(QStringLiteral("Erstes Feld")));
    ASSERT_TRUE(waitUntilActive(first));
    const AtspiWindow firstWindow = *AtspiSession::instance().activeWindow();
    // Qt names the application after its executable, as terminals are listed.
    EXPECT_EQ(firstWindow.applicationName, QStringLiteral("talvinko_text_field_helper"));
    EXPECT_NE(firstWindow.id & AtspiSession::windowIdBit, 0u);

    TextFieldProcess second;
    ASSERT_TRUE(second.start(QStringLiteral("Zweites Feld")));
    ASSERT_TRUE(waitUntilActive(second));
    EXPECT_NE(AtspiSession::instance().activeWindow()->id, firstWindow.id);

    // Back at once, before the first program has noticed it was left.
    X11Workspace x11;
    x11.activate({first.window(), first.pid(), QString()});
    ASSERT_TRUE(waitUntilActive(first));
    EXPECT_EQ(AtspiSession::instance().activeWindow(), firstWindow);

    // A program that ends takes its window along.
    first.stop();
    EXPECT_TRUE(TextFieldProcess::pollUntil(
        [&] {
            const auto window = AtspiSession::instance().activeWindow();
            return !window || window->id != firstWindow.id;
        },
        10s));
    second.stop();
}

} // namespace
