// The keys typed into our own window, the only ones a program sees on
// Wayland (through XWayland on GNOME and KDE): the set-up records the
// dictation key from them.
#include "FakeUserKeyboard.h"
#include "TextFieldProcess.h"
#include "os/x11/OwnWindowsKeyboardMonitor.h"
#include "os/x11/X11KeyTable.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

struct RecordingHandler final : KeyboardMonitor::Handler {
    void flagsChanged(const KeyEvent& event) override { flags.push_back(event.flags); }
    bool keyDown(const KeyEvent& event) override
    {
        downs.push_back(event);
        return consume;
    }
    void keyUp(const KeyEvent& event) override { ups.push_back(event); }

    std::vector<std::uint64_t> flags;
    std::vector<KeyEvent> downs;
    std::vector<KeyEvent> ups;
    bool consume = false;
};

TEST(OwnWindowsKeyboardMonitor, SeesTheKeysTypedIntoOurWindowWithTheirModifiersAndKeepsAConsumedOne)
{
    QLineEdit field;
    field.resize(400, 40);
    field.show();
    field.activateWindow();
    field.setFocus();
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return field.isActiveWindow() && field.hasFocus(); }, 5s));
    RecordingHandler handler;
    OwnWindowsKeyboardMonitor monitor;
    ASSERT_TRUE(monitor.start(handler));
    FakeUserKeyboard user;

    // Control+F9, as the key is recorded: the chord and the modifier's flags.
    user.press(XK_Control_L);
    user.tap(XK_F9);
    user.release(XK_Control_L);
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return handler.ups.size() == 1 && handler.flags.size() == 2; }, 5s));
    ASSERT_EQ(handler.downs.size(), 1u);
    EXPECT_EQ(handler.downs[0].keyCode, X11KeyTable::macKeyCode(XK_F9).value());
    EXPECT_NE(handler.downs[0].flags & KeyFlags::control, 0u);
    EXPECT_NE(handler.flags[0] & KeyFlags::control, 0u);
    EXPECT_EQ(handler.flags[1], 0u) << "Control let go";
    EXPECT_EQ(monitor.currentModifierFlags(), 0u);

    // A key the handler takes never reaches the field; the next one does.
    handler.consume = true;
    user.tap(XK_q);
    ASSERT_TRUE(TextFieldProcess::pollUntil([&] { return handler.ups.size() == 2; }, 5s));
    EXPECT_EQ(handler.downs.back().keyCode, X11KeyTable::macKeyCode(XK_q).value());
    handler.consume = false;
    user.tap(XK_w);
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return field.text() == QStringLiteral("w"); }, 5s))
        << field.text().toStdString();

    // Stopped, it reports nothing more.
    monitor.stop();
    const std::size_t downs = handler.downs.size();
    user.tap(XK_e);
    EXPECT_TRUE(TextFieldProcess::pollUntil([&] { return field.text() == QStringLiteral("we"); }, 5s));
    EXPECT_EQ(handler.downs.size(), downs);
}

} // namespace
