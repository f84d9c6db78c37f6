// Windows the user asks for come to the front on the test desktop, even while
// another program has the focus.
#include "TextFieldProcess.h"
#include "core/AppSettings.h"
#include "fakes/FakePasteboard.h"
#include "ManualTimerSource.h"
#include "learning/CorrectionDetector.h"
#include "core/MemoryDefaultsDomain.h"
#include "ui/about/AboutWindowView.h"
#include "ui/correction/CorrectionWindowController.h"
#include "ui/help/HelpWindowView.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class WindowsInFront : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs the test desktop";
        ASSERT_TRUE(field.start());
        ASSERT_TRUE(field.waitForActive());
    }
    bool cameToTheFront(QWidget* window)
    {
        return TextFieldProcess::pollUntil([&] { return window->isActiveWindow(); }, 5s);
    }

    TextFieldProcess field;
};

TEST_F(WindowsInFront, HelpComesToTheFront)
{
    MemoryDefaultsDomain defaults;
    AppSettings settings(defaults);
    HelpWindowView help(settings);
    help.present();
    EXPECT_TRUE(cameToTheFront(&help));
}

TEST_F(WindowsInFront, AboutComesToTheFront)
{
    AboutWindowView about;
    about.present();
    EXPECT_TRUE(cameToTheFront(&about));
}

TEST_F(WindowsInFront, CorrectionPopupTakesTheFocus)
{
    FakePasteboard pasteboard;
    ManualTimerSource timers;
    CorrectionDetector detector(pasteboard, timers);
    CorrectionWindowController controller(detector);
    controller.show(QStringLiteral("Ich nutze kubernetis"));
    EXPECT_TRUE(cameToTheFront(controller.window()));
    EXPECT_TRUE(controller.view()->editor().hasFocus());
}

} // namespace
