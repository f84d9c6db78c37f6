#include "DesktopFakes.h"
#include "ManualTimerSource.h"

#include "desktop/PasteShortcut.h"
#include "desktop/TextInjector.h"
#include "os/KeyEvent.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class TextInjectorTest : public ::testing::Test {
protected:
    RecordingEventPoster poster;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ManualTimerSource timers;
    std::vector<std::chrono::microseconds> pauses;
    TextInjector injector{poster, pasteboard, workspace, timers,
                          [this](std::chrono::microseconds d) { pauses.push_back(d); }};
};

struct SliceCase {
    QString text;
    std::vector<qsizetype> sliceLengths;
};

void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.text.size() << " units"; }

class TypeTextSlicing : public TextInjectorTest, public ::testing::WithParamInterface<SliceCase> {};

TEST_P(TypeTextSlicing, SlicesOfTwentyCodeUnits)
{
    const SliceCase& c = GetParam();
    injector.typeText(c.text);

    ASSERT_EQ(poster.events.size(), 2 * c.sliceLengths.size());
    QString joined;
    for (size_t i = 0; i < c.sliceLengths.size(); ++i) {
        const PostedEvent& down = poster.events[2 * i];
        const PostedEvent& up = poster.events[2 * i + 1];
        EXPECT_TRUE(down.keyDown);
        EXPECT_EQ(down.keyCode, 0);
        EXPECT_EQ(down.text.size(), c.sliceLengths[i]);
        EXPECT_EQ(up, (PostedEvent{0, false, 0, QString()}));
        joined += down.text;
    }
    EXPECT_EQ(joined, c.text);
    EXPECT_EQ(pauses, std::vector<std::chrono::microseconds>(c.sliceLengths.size(), 2000us));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypeTextSlicing,
    ::testing::Values(SliceCase{QString(), {}}, SliceCase{QString(20, u'a'), {20}},
                      SliceCase{QString(21, u'a'), {20, 1}}, SliceCase{QString(45, u'x'), {20, 20, 5}},
                      // The emoji is two code units and straddles the first slice boundary.
                      SliceCase{QString(19, u'a') + QString::fromUtf8("🎉b"), {20, 2}}));

// The paste each window in front gets, by its WM_CLASS class.
struct PasteCase {
    const char* windowClass;
    PasteShortcut shortcut;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.windowClass; }

class PasteByWindow : public TextInjectorTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteByWindow, UsesTheWindowsPasteKey)
{
    EXPECT_EQ(pasteShortcutFor(QString::fromLatin1(GetParam().windowClass)), GetParam().shortcut);
    workspace.front = RunningApplication{0x10, 7, QString::fromLatin1(GetParam().windowClass)};
    pasteboard.setString(QStringLiteral("vorher"));
    injector.pasteText(QStringLiteral("Diktat"));
    switch (GetParam().shortcut) {
    case PasteShortcut::typeInstead:
        EXPECT_EQ(poster.events, (std::vector<PostedEvent>{{TextInjector::typingKeyCode, true, 0, QStringLiteral("Diktat")},
                                                           {TextInjector::typingKeyCode, false, 0, QString()}}));
        EXPECT_EQ(pasteboard.string(), QStringLiteral("vorher")); // the clipboard is left alone
        break;
    case PasteShortcut::controlShiftV:
    case PasteShortcut::controlV: {
        const std::uint64_t flags = KeyFlags::command
            | (GetParam().shortcut == PasteShortcut::controlShiftV ? KeyFlags::shift : 0);
        EXPECT_EQ(poster.events, (std::vector<PostedEvent>{{TextInjector::pasteKeyCode, true, flags, QString()},
                                                           {TextInjector::pasteKeyCode, false, flags, QString()}}));
        EXPECT_EQ(pasteboard.string(), QStringLiteral("Diktat"));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, PasteByWindow,
                         ::testing::Values(PasteCase{"XTerm", PasteShortcut::typeInstead},
                                           PasteCase{"UXTerm", PasteShortcut::typeInstead},
                                           PasteCase{"URxvt", PasteShortcut::typeInstead},
                                           PasteCase{"Gnome-terminal", PasteShortcut::controlShiftV},
                                           PasteCase{"Xfce4-terminal", PasteShortcut::controlShiftV},
                                           PasteCase{"konsole", PasteShortcut::controlShiftV},
                                           PasteCase{"kitty", PasteShortcut::controlShiftV},
                                           PasteCase{"Alacritty", PasteShortcut::controlShiftV},
                                           PasteCase{"org.wezfurlong.wezterm", PasteShortcut::controlShiftV},
                                           PasteCase{"Terminator", PasteShortcut::controlShiftV},
                                           PasteCase{"Tilix", PasteShortcut::controlShiftV},
                                           PasteCase{"firefox", PasteShortcut::controlV},
                                           PasteCase{"kate", PasteShortcut::controlV},
                                           PasteCase{"", PasteShortcut::controlV}));

TEST_F(TextInjectorTest, PasteRestoresPreviousTextHalfASecondLater)
{
    pasteboard.setString(QStringLiteral("abc"));
    injector.pasteText(QStringLiteral("Diktat"));

    EXPECT_EQ(pasteboard.string(), QStringLiteral("Diktat"));
    EXPECT_EQ(pauses, std::vector<std::chrono::microseconds>{50000us});
    EXPECT_EQ(poster.events, (std::vector<PostedEvent>{{9, true, KeyFlags::command, QString()},
                                                       {9, false, KeyFlags::command, QString()}}));
    timers.advance(499ms);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Diktat"));
    timers.advance(1ms);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("abc"));
}

TEST_F(TextInjectorTest, RestoresStillPendingAtQuitRunAtOnce)
{
    pasteboard.setString(QStringLiteral("abc"));
    injector.pasteText(QStringLiteral("Diktat"));
    timers.advance(100ms);
    injector.finishPendingRestores();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("abc"));
    pasteboard.setString(QStringLiteral("neu"));
    timers.advance(1000ms); // the restore does not run a second time
    EXPECT_EQ(pasteboard.string(), QStringLiteral("neu"));
}

TEST_F(TextInjectorTest, PasteWithEmptyClipboardLeavesTheText)
{
    injector.pasteText(QStringLiteral("Diktat"));
    timers.advance(1s);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Diktat"));
}

TEST_F(TextInjectorTest, PasteRestoresNonTextContent)
{
    const QByteArray png("\x89PNG fake image bytes", 21);
    pasteboard.setData(QStringLiteral("image/png"), png);
    injector.pasteText(QStringLiteral("Diktat"));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Diktat"));
    timers.advance(500ms);
    EXPECT_EQ(pasteboard.data(QStringLiteral("image/png")), png);
    EXPECT_FALSE(pasteboard.string().has_value());
}

TEST_F(TextInjectorTest, NewerCopyIsNotOverwrittenByTheRestore)
{
    pasteboard.setString(QStringLiteral("abc"));
    injector.pasteText(QStringLiteral("Diktat"));
    timers.advance(200ms);
    pasteboard.setString(QStringLiteral("frisch kopiert"));
    timers.advance(1s);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("frisch kopiert"));
}

TEST_F(TextInjectorTest, ACopyThatArrivesLateIsRestoredWhenItComesUnlessSomethingNewerWasCopied)
{
    // The program that owns the clipboard answers after the restore delay:
    // the paste does not wait for it, the restore does.
    pasteboard.setString(QStringLiteral("abc"));
    pasteboard.holdSnapshots = true;
    injector.pasteText(QStringLiteral("Diktat"));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Diktat"));
    EXPECT_EQ(poster.events.size(), 2u) << "the paste key went out";
    timers.advance(1s);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Diktat"));
    pasteboard.deliverSnapshots();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("abc"));

    injector.pasteText(QStringLiteral("zwei"));
    timers.advance(1s);
    pasteboard.setString(QStringLiteral("frisch kopiert"));
    pasteboard.deliverSnapshots();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("frisch kopiert"));
}

TEST_F(TextInjectorTest, TwoQuickPastesRestoreTheOriginal)
{
    pasteboard.setString(QStringLiteral("abc"));
    injector.pasteText(QStringLiteral("eins"));
    timers.advance(100ms);
    injector.pasteText(QStringLiteral("zwei"));
    timers.advance(1s);
    // The second paste saved "eins"; the first restore saw a newer change and
    // stood back, so the clipboard ends with what the second paste found.
    EXPECT_EQ(pasteboard.string(), QStringLiteral("eins"));
}

TEST_F(TextInjectorTest, ActivationWaitsEightyMilliseconds)
{
    const RunningApplication editor{0x42, 100, QStringLiteral("editor")};
    workspace.front = RunningApplication{0x43, 101, QStringLiteral("terminal")};
    bool done = false;
    injector.activateTargetApp(editor, [&] { done = true; });
    EXPECT_EQ(workspace.activated, std::vector<RunningApplication>{editor});
    timers.advance(79ms);
    EXPECT_FALSE(done);
    timers.advance(1ms);
    EXPECT_TRUE(done);
}

TEST_F(TextInjectorTest, ActiveOrTerminatedApplicationIsNotActivated)
{
    const RunningApplication editor{0x42, 100, QStringLiteral("editor")};
    const RunningApplication closed{0x44, 102, QStringLiteral("closed")};
    workspace.front = editor;
    workspace.terminated = {closed};
    for (const RunningApplication& app : {editor, closed}) {
        bool done = false;
        injector.activateTargetApp(app, [&] { done = true; });
        EXPECT_TRUE(done);
    }
    EXPECT_TRUE(workspace.activated.empty());
    EXPECT_EQ(timers.activeTimers(), 0);
}

// Whether the text is on its way decides whether a Return may follow it.
struct DeliveryCase {
    const char* name;
    bool paste;
    QString front; // the window in front (a terminal without paste key is typed into)
    bool keyboardGranted;
    bool clipboardTaken;
    bool delivered;
};

class Delivery : public TextInjectorTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, IsToldOnlyWhenTheDesktopTookTheKeysAndTheClipboard)
{
    const DeliveryCase& c = GetParam();
    workspace.front = RunningApplication{0x100, 42, c.front};
    poster.grantsKeyboard = c.keyboardGranted;
    pasteboard.refuseWrites = !c.clipboardTaken;
    const QString text = QStringLiteral("Hallo Welt");
    EXPECT_EQ(c.paste ? injector.pasteText(text) : injector.typeText(text), c.delivered);
    // Sent all the same: a poster without the keyboard keeps the text for the user.
    EXPECT_FALSE(poster.events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    TextInjector, Delivery,
    ::testing::Values(DeliveryCase{"typed", false, QStringLiteral("kate"), true, true, true},
                      DeliveryCase{"typedWithoutKeyboard", false, QStringLiteral("kate"), false, true, false},
                      DeliveryCase{"pasted", true, QStringLiteral("kate"), true, true, true},
                      DeliveryCase{"pastedWithoutClipboard", true, QStringLiteral("kate"), true, false, false},
                      DeliveryCase{"pastedWithoutKeyboard", true, QStringLiteral("kate"), false, true, false},
                      DeliveryCase{"typedForTerminalWithoutClipboard", true, QStringLiteral("xterm"), true, false,
                                   true},
                      DeliveryCase{"typedForTerminalWithoutKeyboard", true, QStringLiteral("xterm"), false, true,
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextInjectorTest, ReturnKeyIsOnePressWithoutFlags)
{
    injector.sendReturnKey();
    EXPECT_EQ(poster.events,
              (std::vector<PostedEvent>{{36, true, 0, QString()}, {36, false, 0, QString()}}));
}

} // namespace
