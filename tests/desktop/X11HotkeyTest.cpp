// The push-to-talk key through the real XInput2 monitor, with keys the test
// synthesises as the user would press them.
#include "DesktopFakes.h"
#include "FakeUserKeyboard.h"
#include "TerminalProcess.h"
#include "TextFieldProcess.h"

#include "core/QtTimerSource.h"
#include "desktop/HotkeyManager.h"
#include "desktop/TextInjector.h"
#include "os/KeyEvent.h"
#include "os/x11/InjectedKeyLedger.h"
#include "os/x11/QtClipboardPasteboard.h"
#include "os/x11/X11EventPoster.h"
#include "os/x11/X11KeyTable.h"
#include "os/x11/X11KeyboardMonitor.h"
#include "os/x11/X11Workspace.h"

#include <QLineEdit>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/X.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

// XF86XK_Fn, as the monitor's table knows it.
const unsigned long fnKeysym = X11KeyTable::keysym(HotkeyConfiguration::fnKeyCode);

class X11HotkeyTest : public ::testing::Test {
protected:
    void startManager(std::optional<HotkeyConfiguration> configuration)
    {
        manager = std::make_unique<HotkeyManager>(monitor, configuration);
        manager->setDelegate(delegate);
        ASSERT_TRUE(manager->start());
    }

    // Lets every event the server has sent arrive, then checks the counts.
    void expectCounts(int pressed, int released)
    {
        TextFieldProcess::pollUntil([&] { return delegate->pressed >= pressed && delegate->released >= released; },
                                    2s);
        TextFieldProcess::pollUntil([] { return false; }, 100ms);
        EXPECT_EQ(delegate->pressed, pressed);
        EXPECT_EQ(delegate->released, released);
    }

    QtTimerSource timers;
    InjectedKeyLedger ledger{timers};
    X11KeyboardMonitor monitor{ledger};
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::unique_ptr<HotkeyManager> manager;
    FakeUserKeyboard user;
};

TEST_F(X11HotkeyTest, FnHoldIsOnePressAndOneRelease)
{
    user.bindSpareKey(fnKeysym);
    startManager(std::nullopt);
    for (int i = 0; i < 4; ++i)
        user.press(fnKeysym); // a held key repeating
    expectCounts(1, 0);
    user.release(fnKeysym);
    expectCounts(1, 1);
}

TEST_F(X11HotkeyTest, KeyModeHoldIsOnePressAndOneRelease)
{
    startManager(HotkeyConfiguration{97, 0}); // F6
    for (int i = 0; i < 5; ++i)
        user.press(XK_F6);
    user.release(XK_F6);
    expectCounts(1, 1);
}

TEST_F(X11HotkeyTest, RequiredModifiersWithExtraOneTrigger)
{
    startManager(HotkeyConfiguration{96, KeyFlags::command | KeyFlags::shift});
    user.press(XK_Super_L);
    user.press(XK_Shift_L);
    user.press(XK_Alt_L);
    user.press(XK_F5);
    user.release(XK_Alt_L);
    user.release(XK_Shift_L);
    user.release(XK_Super_L);
    user.release(XK_F5);
    expectCounts(1, 1);
}

TEST_F(X11HotkeyTest, MissingModifierDoesNotTrigger)
{
    startManager(HotkeyConfiguration{96, KeyFlags::command | KeyFlags::shift});
    user.press(XK_Super_L);
    user.tap(XK_F5);
    user.release(XK_Super_L);
    expectCounts(0, 0);
}

TEST_F(X11HotkeyTest, RecordingCapturesFirstKeyWithRawFlags)
{
    startManager(std::nullopt);
    std::vector<HotkeyConfiguration> recorded;
    manager->setOnKeyRecorded([&](HotkeyConfiguration c) { recorded.push_back(c); });
    manager->setRecording(true);
    user.press(XK_Control_R);
    user.tap(XK_F7);
    user.release(XK_Control_R);
    user.tap(XK_F8);
    TextFieldProcess::pollUntil([&] { return !recorded.empty(); }, 2s);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (HotkeyConfiguration{98, KeyFlags::control | KeyFlags::deviceRightControl}));
    expectCounts(0, 0);
}

TEST_F(X11HotkeyTest, RecordedKeyDoesNotTypeIntoOurOwnWindow)
{
    QLineEdit edit;
    edit.resize(400, 40);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return edit.isActiveWindow() && edit.hasFocus(); }, 5s));

    startManager(std::nullopt);
    std::vector<HotkeyConfiguration> recorded;
    manager->setOnKeyRecorded([&](HotkeyConfiguration c) { recorded.push_back(c); });
    manager->setRecording(true);
    user.tap(XK_q);
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return !recorded.empty(); }, 2s));
    EXPECT_EQ(recorded[0].keyCode, 12);
    user.tap(XK_w);
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return edit.text() == QStringLiteral("w"); }, 2s))
        << edit.text().toStdString();
}

TEST_F(X11HotkeyTest, OwnTypingDoesNotTriggerALetterHotkey)
{
    TextFieldProcess field;
    ASSERT_TRUE(field.start());
    startManager(HotkeyConfiguration{0, 0}); // the A key
    X11EventPoster poster{ledger, timers, X11EventPoster::Timing{}, TextInjector::threadSleep};
    QtClipboardPasteboard pasteboard;
    X11Workspace workspace;
    TextInjector injector{poster, pasteboard, workspace, timers};

    injector.typeText(QStringLiteral("Banane, Ananas und ÄÖÜ — Aa"));
    injector.sendReturnKey();
    ASSERT_TRUE(field.waitForText(QStringLiteral("Banane, Ananas und ÄÖÜ — Aa")));
    injector.pasteText(QStringLiteral(" aaa"));
    ASSERT_TRUE(field.waitForText(QStringLiteral("Banane, Ananas und ÄÖÜ — Aa aaa")));
    expectCounts(0, 0);

    user.tap(XK_a);
    expectCounts(1, 1);
}

// The push-to-talk key is ours: holding it long enough to auto-repeat puts
// nothing into the terminal in front, and the hold is still one press and one
// release. Given back, the same key reaches the terminal again.
TEST_F(X11HotkeyTest, HeldKeyReachesNoOtherWindow)
{
    TerminalProcess terminal;
    ASSERT_TRUE(terminal.start());
    startManager(HotkeyConfiguration{96, 0}); // F5
    EXPECT_FALSE(manager->isKeyHeldElsewhere());
    user.press(XK_F5);
    TextFieldProcess::pollUntil([] { return false; }, 900ms); // auto-repeat starts after 660 ms
    user.release(XK_F5);
    expectCounts(1, 1);
    user.press(XK_Caps_Lock); // with Caps Lock on as well
    user.release(XK_Caps_Lock);
    user.tap(XK_F5);
    user.tap(XK_Caps_Lock);
    expectCounts(2, 2);
    EXPECT_EQ(terminal.received(), QByteArray());

    manager->stop();
    user.tap(XK_F5);
    EXPECT_TRUE(terminal.waitForReceived(QByteArrayLiteral("\x1b[15~"))) << terminal.received().toStdString();
}

TEST_F(X11HotkeyTest, KeyAnotherProgramHoldsIsReported)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_F9), 0, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);

    startManager(HotkeyConfiguration{101, 0}); // F9
    EXPECT_TRUE(manager->isKeyHeldElsewhere());
    manager->setConfiguration(HotkeyConfiguration{97, 0}); // recording F6 instead
    EXPECT_FALSE(manager->isKeyHeldElsewhere());
    XCloseDisplay(other);
}

// A modifier alone keeps working as a modifier everywhere.
TEST_F(X11HotkeyTest, ModifierAloneIsNotTaken)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return edit.isActiveWindow() && edit.hasFocus(); }, 5s));
    startManager(HotkeyConfiguration{62, 0}); // Right Control
    user.press(XK_Control_R);
    user.tap(XK_a);
    user.release(XK_Control_R);
    user.tap(XK_b);
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return edit.text() == QStringLiteral("b"); }, 2s))
        << edit.text().toStdString();
}

TEST(X11KeyboardMonitorTest, StartFailsWithoutAnXServer)
{
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":4711");
    QtTimerSource timers;
    InjectedKeyLedger ledger{timers};
    X11KeyboardMonitor monitor{ledger};
    HotkeyManager manager(monitor, std::nullopt);
    EXPECT_FALSE(manager.start());
    qputenv("DISPLAY", display);
}

} // namespace
