// Windows the user asks for come to the front on the test desktop, even while
// another program has the focus; one that comes unasked leaves the focus
// where it is.
#include "TextFieldProcess.h"
#include "core/AppSettings.h"
#include "fakes/FakePasteboard.h"
#include "ManualTimerSource.h"
#include "learning/CorrectionDetector.h"
#include "core/MemoryDefaultsDomain.h"
#include "ui/about/AboutWindowView.h"
#include "ui/correction/CorrectionWindowController.h"
#include "FakeUserKeyboard.h"
#include "ui/help/HelpWindowView.h"
#include "ui/menu/NoTrayNotice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/keysym.h>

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

// The notice about a missing system tray appears at start, while the user
// may already be dictating into another window.
TEST_F(WindowsInFront, NoTrayNoticeLeavesTheFocusWhereItIs)
{
    NoTrayNotice notice;
    notice.show();
    const QPointer<QMessageBox> box = notice.box();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(
        TextFieldProcess::pollUntil([&] { return box->windowHandle() && box->windowHandle()->isExposed(); }, 5s));
    // Typed after the window manager mapped the notice: the key goes to
    // the window with the focus.
    FakeUserKeyboard keyboard;
    keyboard.tap(XK_a);
    EXPECT_TRUE(field.waitForText(QStringLiteral("a")));
    EXPECT_TRUE(field.isActive());
    EXPECT_FALSE(box->isActiveWindow());
    // A click on its button still closes it.
    box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return !box || !box->isVisible(); }, 5s));
}

} // namespace
