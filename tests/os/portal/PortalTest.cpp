// The portal clients against the real xdg-desktop-portal on a private bus,
// with a fake desktop behind it that presses shortcuts, answers the consent
// dialog and records every key it is sent.
#include "PrivatePortalBus.h"
#include "desktop/HotkeyManager.h"
#include "desktop/TextInjector.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWorkspace.h"
#include "ManualTimerSource.h"
#include "os/portal/GlobalShortcutsPortal.h"
#include "os/portal/PortalKeyBindingGuide.h"
#include "os/portal/PortalEventPoster.h"
#include "os/portal/PortalKeyboardMonitor.h"
#include "os/portal/PortalRegistry.h"
#include "os/portal/RemoteDesktopPortal.h"

#include <QDBusArgument>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t f5KeyCode = 96;
constexpr std::uint16_t f6KeyCode = 97;

// What the fake desktop holds bound: "id=trigger" each.
QStringList boundShortcuts(PrivatePortalBus& bus)
{
    const QDBusMessage bound = bus.control().call(QStringLiteral("Bound"));
    QStringList pairs;
    const QDBusArgument list = bound.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString id;
        QString trigger;
        list.beginStructure();
        list >> id >> trigger;
        list.endStructure();
        pairs << id + QLatin1Char('=') + trigger;
    }
    list.endArray();
    return pairs;
}

// Counts the key's presses and releases and, as the coordinator does at a
// release, asks the monitor whether Shift is held.
struct CountingDelegate final : HotkeyDelegate {
    void hotkeyPressed() override { ++pressed; }
    void hotkeyReleased() override
    {
        ++released;
        flagsAtRelease = monitor ? monitor->currentModifierFlags() : 0;
    }
    KeyboardMonitor* monitor = nullptr;
    int pressed = 0;
    int released = 0;
    std::uint64_t flagsAtRelease = 0;
};

// A small German layout: letters, digits, space, punctuation and the umlauts;
// no "€" and no "ł".
TypingPlan::Keymap germanKeymap()
{
    TypingPlan::Keymap keymap{.minKeycode = 8, .keysymsPerKeycode = 2, .keysyms = {}};
    const auto key = [&](unsigned long lower, unsigned long upper) {
        keymap.keysyms.push_back(lower);
        keymap.keysyms.push_back(upper);
    };
    for (unsigned long c = XK_a; c <= XK_z; ++c)
        key(c, c - XK_a + XK_A);
    key(XK_1, XK_exclam);
    key(XK_space, XK_space);
    key(XK_comma, XK_semicolon);
    key(XK_period, XK_colon);
    key(XK_udiaeresis, XK_Udiaeresis);
    key(XK_odiaeresis, XK_Odiaeresis);
    key(XK_adiaeresis, XK_Adiaeresis);
    key(XK_ssharp, XK_question);
    key(XK_Return, XK_Return);
    return keymap;
}

class PortalTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bus.problem().isEmpty()) << bus.problem().toStdString(); }

    bool waitForTyped(const QString& expected)
    {
        return PrivatePortalBus::pollUntil([&] { return bus.typed() == expected; }, 10s);
    }

    unsigned dialogs() { return QDBusReply<uint>(bus.control().call(QStringLiteral("Dialogs"))).value(); }

    PrivatePortalBus bus;
};

// GNOME before 48 has no GlobalShortcuts portal: known before any key is
// bound, so that the set-up can offer the toggle shortcut to a new user.
TEST(GlobalShortcutsOffered, TheDesktopSaysWhetherItHasThePortal)
{
    for (const auto& [shortcuts, offered] : {std::pair{PrivatePortalBus::Shortcuts::offered, true},
                                             std::pair{PrivatePortalBus::Shortcuts::missing, false}}) {
        PrivatePortalBus bus(shortcuts);
        ASSERT_TRUE(bus.problem().isEmpty()) << bus.problem().toStdString();
        GlobalShortcutsPortal portal(bus.connection());
        std::optional<bool> answer;
        portal.checkOffered([&](bool isOffered) { answer = isOffered; });
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return answer.has_value(); }, 10s));
        EXPECT_EQ(*answer, offered);
    }
}

// --- the application's registration -------------------------------------------

// A newer portal (1.20) refuses GlobalShortcuts to a program outside a
// sandbox that has not registered its application id first.
TEST(PortalRegistration, ANewerPortalBindsTheShortcutsOfARegisteredProgramOnly)
{
    for (const bool registers : {true, false}) {
        SCOPED_TRACE(registers);
        PrivatePortalBus bus(PrivatePortalBus::Shortcuts::offered, PrivatePortalBus::Frontend::registering);
        ASSERT_TRUE(bus.problem().isEmpty()) << bus.problem().toStdString();
        if (registers)
            PortalRegistry::registerApplication(bus.connection());
        GlobalShortcutsPortal shortcuts(bus.connection());
        QSignalSpy failed(&shortcuts, &GlobalShortcutsPortal::failed);
        shortcuts.bind({{PortalKeyboardMonitor::dictationId, QStringLiteral("Diktieren"), QStringLiteral("F5")}});
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return shortcuts.isBound() || !failed.isEmpty(); }, 10s));
        const QStringList calls = QDBusReply<QStringList>(bus.control().call(QStringLiteral("Calls"))).value();
        if (registers) {
            EXPECT_TRUE(shortcuts.isAssigned(PortalKeyboardMonitor::dictationId));
            EXPECT_EQ(calls,
                      (QStringList{QStringLiteral("Register com.talvinko.app"), QStringLiteral("CreateSession"),
                                   QStringLiteral("BindShortcuts")}));
        } else {
            EXPECT_EQ(failed.size(), 1);
            EXPECT_EQ(calls, QStringList{QStringLiteral("CreateSession")});
        }
    }
}

// --- the dictation key --------------------------------------------------------

// GNOME 48 binds what BindShortcuts names; KDE Plasma 5.27 only what
// CreateSession's options name, and answers the bind with an empty list; a
// desktop that binds nothing never sends a press, which the key step says.
TEST(GlobalShortcutsDesktops, TheKeyFiresWhereverTheDesktopTakesItsShortcutsAndNoneBoundIsTold)
{
    struct Case {
        const char* behaviour;
        bool fires;
    };
    for (const Case& c : {Case{"standard", true}, Case{"kde527", true}, Case{"ignoring", false}}) {
        SCOPED_TRACE(c.behaviour);
        PrivatePortalBus bus;
        ASSERT_TRUE(bus.problem().isEmpty()) << bus.problem().toStdString();
        bus.control().call(QStringLiteral("SetBehaviour"), QString::fromLatin1(c.behaviour));
        // Debian 12's portal has no registry: the call fails and changes nothing.
        PortalRegistry::registerApplication(bus.connection());
        GlobalShortcutsPortal shortcuts(bus.connection());
        PortalKeyboardMonitor monitor(shortcuts);
        // The key step watches the guide from the start.
        const PortalKeyBindingGuide guide(shortcuts);
        const HotkeyConfiguration f5{f5KeyCode, 0};
        QString told;
        const KeyBindingGuide::Subscription subscription = guide.observe([&] { told = guide.guide(f5).explanation; });
        HotkeyManager hotkeys(monitor, f5);
        const auto delegate = std::make_shared<CountingDelegate>();
        hotkeys.setDelegate(delegate);
        ASSERT_TRUE(hotkeys.start());
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return shortcuts.isBound(); }, 10s));

        const QStringList ids{PortalKeyboardMonitor::dictationId, PortalKeyboardMonitor::dictationWithShiftId};
        EXPECT_EQ(QDBusReply<QStringList>(bus.control().call(QStringLiteral("CreatedWith"))).value(), ids);
        EXPECT_EQ(shortcuts.isAssigned(PortalKeyboardMonitor::dictationId), c.fires);
        EXPECT_EQ(told == PortalKeyBindingGuide::unboundExplanation(), !c.fires) << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("„F5“")), c.fires) << told.toStdString();
        if (!c.fires) {
            EXPECT_TRUE(boundShortcuts(bus).isEmpty());
            continue;
        }
        bus.control().call(QStringLiteral("Press"), PortalKeyboardMonitor::dictationId);
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return delegate->pressed == 1; }, 10s));
        bus.control().call(QStringLiteral("Release"), PortalKeyboardMonitor::dictationId);
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return delegate->released == 1; }, 10s));

        // Another key: a desktop that reads the shortcuts only when the
        // session opens gets them in a new session.
        hotkeys.setConfiguration(HotkeyConfiguration{f6KeyCode, 0});
        const QStringList f6{QStringLiteral("talvinko-dictation=F6"),
                             QStringLiteral("talvinko-dictation-shift=SHIFT+F6")};
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return boundShortcuts(bus) == f6; }, 10s))
            << boundShortcuts(bus).join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return shortcuts.isBound(); }, 10s));
        bus.control().call(QStringLiteral("Press"), PortalKeyboardMonitor::dictationId);
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return delegate->pressed == 2; }, 10s));
        bus.control().call(QStringLiteral("Release"), PortalKeyboardMonitor::dictationId);
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return delegate->released == 2; }, 10s));
    }
}

class PortalKeyTest : public PortalTest {
protected:
    void SetUp() override
    {
        PortalTest::SetUp();
        shortcuts = std::make_unique<GlobalShortcutsPortal>(bus.connection());
        monitor = std::make_unique<PortalKeyboardMonitor>(*shortcuts);
        hotkeys = std::make_unique<HotkeyManager>(*monitor, HotkeyConfiguration{f5KeyCode, 0});
        delegate->monitor = monitor.get();
        hotkeys->setDelegate(delegate);
        ASSERT_TRUE(hotkeys->start());
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return shortcuts->isBound(); }, 10s));
    }

    void press(const QString& id) { bus.control().call(QStringLiteral("Press"), id); }
    void release(const QString& id) { bus.control().call(QStringLiteral("Release"), id); }

    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::unique_ptr<GlobalShortcutsPortal> shortcuts;
    std::unique_ptr<PortalKeyboardMonitor> monitor;
    std::unique_ptr<HotkeyManager> hotkeys;
};

TEST_F(PortalKeyTest, BindsTheKeyPlainAndWithShiftAndShowsWhatTheDesktopAssigned)
{
    EXPECT_EQ(
        boundShortcuts(bus),
        (QStringList{QStringLiteral("talvinko-dictation=F5"), QStringLiteral("talvinko-dictation-shift=SHIFT+F5")}));
    EXPECT_EQ(shortcuts->triggerDescription(PortalKeyboardMonitor::dictationId), QStringLiteral("F5"));
    // The set-up and the settings say what the desktop assigned.
    const PortalKeyBindingGuide guide(*shortcuts);
    int told = 0;
    KeyBindingGuide::Subscription subscription = guide.observe([&] { ++told; });
    const HotkeyConfiguration f5{f5KeyCode, 0};
    EXPECT_TRUE(guide.guide(f5).explanation.contains(QStringLiteral("„F5“")))
        << guide.guide(f5).explanation.toStdString();
    EXPECT_TRUE(guide.guide(f5).lines.isEmpty());
    EXPECT_TRUE(guide.guide(std::nullopt).explanation.isEmpty()) << "the Fn key has its own hint";

    // The user picks another trigger in the desktop's dialog.
    QSignalSpy changed(shortcuts.get(), &GlobalShortcutsPortal::triggersChanged);
    bus.control().call(QStringLiteral("AssignTrigger"), PortalKeyboardMonitor::dictationId, QStringLiteral("Strg+F9"));
    ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return !changed.isEmpty(); }, 10s));
    EXPECT_EQ(shortcuts->triggerDescription(PortalKeyboardMonitor::dictationId), QStringLiteral("Strg+F9"));
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(guide.guide(f5).explanation.contains(QStringLiteral("„Strg+F9“")));

    // A dropped subscription is told nothing more.
    subscription.reset();
    bus.control().call(QStringLiteral("AssignTrigger"), PortalKeyboardMonitor::dictationId, QStringLiteral("F7"));
    ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return changed.size() == 2; }, 10s));
    EXPECT_EQ(told, 1);
}

TEST_F(PortalKeyTest, PressAndReleaseArriveAsTheHotkeyAndShiftAtReleaseIsSeen)
{
    struct Case {
        const char* name;
        QString id;
        std::uint64_t flagsAtRelease;
    };
    for (const Case& c : {Case{"plain", PortalKeyboardMonitor::dictationId, 0},
                          Case{"withShift", PortalKeyboardMonitor::dictationWithShiftId, KeyFlags::shift}}) {
        SCOPED_TRACE(c.name);
        const int pressedBefore = delegate->pressed;
        const int releasedBefore = delegate->released;
        QElapsedTimer sincePress;
        sincePress.start();
        press(c.id);
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return delegate->pressed == pressedBefore + 1; }, 10s));
        // The desktop's press to the hotkey's handler, through the portal.
        std::printf("[ portal ] press to hotkey %lld ms\n", static_cast<long long>(sincePress.elapsed()));
        release(c.id);
        ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return delegate->released == releasedBefore + 1; }, 10s));
        EXPECT_EQ(delegate->flagsAtRelease, c.flagsAtRelease);
        EXPECT_EQ(monitor->currentModifierFlags(), 0u);
    }
}

TEST_F(PortalKeyTest, PortalGoingAwayWhileTheKeyIsHeldEndsTheRecordingAndIsTold)
{
    QSignalSpy failed(shortcuts.get(), &GlobalShortcutsPortal::failed);
    press(PortalKeyboardMonitor::dictationId);
    ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return delegate->pressed == 1; }, 10s));

    bus.stopPortal();

    ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return delegate->released == 1; }, 10s));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).value<PortalFailure>(), PortalFailure::lost);
    EXPECT_FALSE(shortcuts->isBound());
}

// --- keys into the front window -------------------------------------------------

class PortalTypingTest : public PortalTest {
protected:
    void SetUp() override
    {
        PortalTest::SetUp();
        remote = std::make_unique<RemoteDesktopPortal>(bus.connection(), RemoteDesktopPortal::TokenStore{}, timers);
        poster = std::make_unique<PortalEventPoster>(*remote, pasteboard, timers, [] { return germanKeymap(); },
                                                     [this] { ++unavailable; });
        injector = std::make_unique<TextInjector>(*poster, pasteboard, workspace, timers,
                                                  [](std::chrono::microseconds) {});
    }

    bool startRemote()
    {
        remote->start();
        return PrivatePortalBus::pollUntil([&] { return remote->isStarted(); }, 10s);
    }

    ManualTimerSource timers;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    int unavailable = 0;
    std::unique_ptr<RemoteDesktopPortal> remote;
    std::unique_ptr<PortalEventPoster> poster;
    std::unique_ptr<TextInjector> injector;
};

TEST_F(PortalTypingTest, TwoDictationsAreTypedWithOneConsentDialog)
{
    ASSERT_TRUE(startRemote());
    EXPECT_TRUE(injector->typeText(QStringLiteral("Grüße aus Köln, Straße 1!")));
    injector->sendReturnKey();
    ASSERT_TRUE(waitForTyped(QStringLiteral("Grüße aus Köln, Straße 1!⏎"))) << bus.typed().toStdString();

    // The second dictation of the same run uses the same session.
    remote->start();
    injector->typeText(QStringLiteral(" Noch mehr."));
    ASSERT_TRUE(waitForTyped(QStringLiteral("Grüße aus Köln, Straße 1!⏎ Noch mehr."))) << bus.typed().toStdString();
    EXPECT_EQ(dialogs(), 1u);
    EXPECT_EQ(unavailable, 0);
}

TEST_F(PortalTypingTest, TextWithCharactersTheLayoutLacksIsPastedAndTheClipboardComesBack)
{
    ASSERT_TRUE(startRemote());
    pasteboard.setImage();

    // Two slices: each is pasted, the second only after the first had its
    // time to be read.
    const QString first = QStringLiteral("Kostet 1 € in Łódź ");
    const QString second = QStringLiteral("oder 2 € in Gdańsk.");
    ASSERT_EQ(first.size() + second.size(), 2 * TextInjector::sliceLength - 2);
    injector->typeText(first + QStringLiteral("od") + second.mid(2));

    // The keys go out as the portal answers; the pause after a paste waits
    // on virtual time.
    const auto waitForPause = [&](int timersRunning) {
        return PrivatePortalBus::pollUntil([&] { return timers.activeTimers() == timersRunning; }, 10s);
    };
    // Running: the pause and the restore of what the clipboard held.
    ASSERT_TRUE(waitForPause(2)) << timers.activeTimers() << " " << bus.typed().toStdString();
    EXPECT_EQ(bus.typed(), QStringLiteral("^v"));
    EXPECT_EQ(pasteboard.string(), first + QStringLiteral("o"));
    timers.advance(PortalEventPoster::pasteReadTime);
    // The second paste's pause and restore; the first restore came back
    // before the second paste took the clipboard.
    ASSERT_TRUE(waitForPause(2));
    EXPECT_EQ(bus.typed(), QStringLiteral("^v^v"));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("d") + second.mid(2));
    timers.advance(PortalEventPoster::pasteReadTime);
    timers.advance(PortalEventPoster::restoreDelay);
    EXPECT_EQ(pasteboard.data(QStringLiteral("image/png")), QByteArray("\x89PNG", 4));
}

TEST_F(PortalTypingTest, PasteChordGoesOutWithItsModifiers)
{
    ASSERT_TRUE(startRemote());
    injector->pasteText(QStringLiteral("Hallo"));
    ASSERT_TRUE(waitForTyped(QStringLiteral("^v"))) << bus.typed().toStdString();
}

TEST_F(PortalTypingTest, RefusedConsentIsToldAndTheTextStaysOnTheClipboard)
{
    bus.control().call(QStringLiteral("SetConsent"), false);
    QSignalSpy failed(remote.get(), &RemoteDesktopPortal::failed);

    remote->start();
    ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return !failed.isEmpty(); }, 10s));
    EXPECT_EQ(failed.at(0).at(0).value<PortalFailure>(), PortalFailure::refused);
    EXPECT_FALSE(remote->isStarted());

    // Not on its way: no Return may follow it.
    EXPECT_FALSE(injector->typeText(QStringLiteral("Hallo Welt")));
    EXPECT_EQ(unavailable, 1);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Hallo Welt"));
    EXPECT_TRUE(bus.typed().isEmpty());
}

TEST_F(PortalTypingTest, PortalGoingAwayEndsTheSessionAndIsTold)
{
    ASSERT_TRUE(startRemote());
    QSignalSpy failed(remote.get(), &RemoteDesktopPortal::failed);

    bus.stopPortal();

    ASSERT_TRUE(PrivatePortalBus::pollUntil([&] { return !failed.isEmpty(); }, 10s));
    EXPECT_EQ(failed.at(0).at(0).value<PortalFailure>(), PortalFailure::lost);
    injector->typeText(QStringLiteral("Hallo"));
    EXPECT_EQ(unavailable, 1);
}

} // namespace
