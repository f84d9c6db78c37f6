#pragma once

#include "os/Workspace.h"
#include "os/linux/AtspiSession.h"

#include "TextFieldProcess.h"

#include <gtest/gtest.h>

#include <chrono>

// The window the accessibility bus reports active follows the focus between
// two Qt programs; workspace is the display server's own word, used to
// bring the first one back (at once, before it has noticed it was left).
inline void checkThatTheBusFollowsTheActiveWindow(Workspace& workspace)
{
    using namespace std::chrono_literals;
    const auto waitUntilActive = [](const TextFieldProcess& field) {
        return TextFieldProcess::pollUntil(
            [&] {
                const auto window = AtspiSession::instance().activeWindow();
                return window && window->processIdentifier == field.pid();
            },
            10s);
    };
    AtspiSession::instance();
    TextFieldProcess first;
    ASSERT_TRUE(first.start(QStringLiteral("Erstes Feld")));
    ASSERT_TRUE(waitUntilActive(first));
    const auto firstInFront = workspace.frontmostApplication();
    ASSERT_TRUE(firstInFront.has_value());
    const AtspiWindow firstWindow = *AtspiSession::instance().activeWindow();
    // Qt names the application after its executable, as terminals are listed.
    EXPECT_EQ(firstWindow.applicationName, QStringLiteral("talvinko_text_field_helper"));
    EXPECT_NE(firstWindow.id & AtspiSession::windowIdBit, 0u);

    TextFieldProcess second;
    ASSERT_TRUE(second.start(QStringLiteral("Zweites Feld")));
    ASSERT_TRUE(waitUntilActive(second));
    EXPECT_NE(AtspiSession::instance().activeWindow()->id, firstWindow.id);

    workspace.activate(*firstInFront);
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
