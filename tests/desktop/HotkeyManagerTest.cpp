#include "DesktopFakes.h"

#include "desktop/HotkeyDisplayName.h"
#include "desktop/HotkeyManager.h"
#include "os/KeyEvent.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint16_t fn = HotkeyConfiguration::fnKeyCode;
constexpr std::uint64_t fnFlag = HotkeyManager::fnFlag;
constexpr std::uint16_t f5 = 96;

class HotkeyManagerTest : public ::testing::Test {
protected:
    void makeManager(std::optional<HotkeyConfiguration> configuration)
    {
        manager = std::make_unique<HotkeyManager>(monitor, configuration);
        manager->setDelegate(delegate);
        ASSERT_TRUE(manager->start());
    }

    FakeKeyboardMonitor monitor;
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::unique_ptr<HotkeyManager> manager;
};

TEST_F(HotkeyManagerTest, FnHoldGivesOnePressAndOneRelease)
{
    makeManager(std::nullopt);
    for (int i = 0; i < 5; ++i)
        monitor.flagsChanged(fn, fnFlag);
    EXPECT_EQ(delegate->pressed, 1);
    EXPECT_EQ(delegate->released, 0);
    monitor.flagsChanged(fn, 0);
    monitor.flagsChanged(fn, 0);
    EXPECT_EQ(delegate->pressed, 1);
    EXPECT_EQ(delegate->released, 1);
}

TEST_F(HotkeyManagerTest, OtherModifierKeysNeverTrigger)
{
    makeManager(std::nullopt);
    for (std::uint16_t code : {55, 56, 58, 59, 54, 60, 61, 62}) {
        monitor.flagsChanged(code, fnFlag | KeyFlags::shift);
        monitor.flagsChanged(code, 0);
    }
    EXPECT_EQ(delegate->pressed, 0);
    EXPECT_EQ(delegate->released, 0);
}

TEST_F(HotkeyManagerTest, FnIsIgnoredInKeyMode)
{
    makeManager(HotkeyConfiguration{f5, 0});
    monitor.flagsChanged(fn, fnFlag);
    monitor.flagsChanged(fn, 0);
    EXPECT_EQ(delegate->pressed, 0);
    EXPECT_EQ(delegate->released, 0);
}

struct ModifierCase {
    std::uint64_t held;
    bool triggers;
};

void PrintTo(const ModifierCase& c, std::ostream* os) { *os << "flags 0x" << std::hex << c.held; }

class HotkeyModifierTest : public HotkeyManagerTest, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(HotkeyModifierTest, RequiredModifiersMustAllBeHeld)
{
    makeManager(HotkeyConfiguration{f5, KeyFlags::command | KeyFlags::shift});
    EXPECT_FALSE(monitor.keyDown(f5, GetParam().held));
    monitor.keyUp(f5, GetParam().held);
    EXPECT_EQ(delegate->pressed, GetParam().triggers ? 1 : 0);
    EXPECT_EQ(delegate->released, GetParam().triggers ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, HotkeyModifierTest,
    ::testing::Values(ModifierCase{KeyFlags::command | KeyFlags::shift, true},
                      ModifierCase{KeyFlags::command | KeyFlags::shift | KeyFlags::option, true},
                      ModifierCase{KeyFlags::command | KeyFlags::shift | KeyFlags::deviceLeftCommand, true},
                      ModifierCase{KeyFlags::command, false}, ModifierCase{0, false}));

TEST_F(HotkeyManagerTest, AutoRepeatIsIgnoredAndReleaseNeedsNoModifiers)
{
    makeManager(HotkeyConfiguration{f5, KeyFlags::control});
    for (int i = 0; i < 10; ++i)
        monitor.keyDown(f5, KeyFlags::control);
    monitor.flagsChanged(59, 0);
    monitor.keyUp(f5, 0);
    monitor.keyUp(f5, 0);
    EXPECT_EQ(delegate->pressed, 1);
    EXPECT_EQ(delegate->released, 1);
}

TEST_F(HotkeyManagerTest, OtherKeysDoNotTriggerInKeyMode)
{
    makeManager(HotkeyConfiguration{f5, 0});
    EXPECT_FALSE(monitor.keyDown(97));
    monitor.keyUp(97);
    monitor.keyUp(f5);
    EXPECT_EQ(delegate->pressed, 0);
    EXPECT_EQ(delegate->released, 0);
}

TEST_F(HotkeyManagerTest, RecordingCapturesFirstKeyWithRawFlags)
{
    makeManager(HotkeyConfiguration{f5, 0});
    std::vector<HotkeyConfiguration> recorded;
    manager->setOnKeyRecorded([&](HotkeyConfiguration c) { recorded.push_back(c); });
    manager->setRecording(true);

    const std::uint64_t raw = KeyFlags::control | KeyFlags::deviceRightControl;
    EXPECT_TRUE(monitor.keyDown(f5, raw));
    EXPECT_FALSE(manager->isRecording());
    monitor.keyUp(f5, raw);
    EXPECT_FALSE(monitor.keyDown(40));

    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (HotkeyConfiguration{f5, raw}));
    EXPECT_EQ(delegate->pressed, 0);
    EXPECT_EQ(delegate->released, 0);
}

TEST_F(HotkeyManagerTest, RecordingFnCarriesNoModifiersAndItsReleaseIsReported)
{
    makeManager(std::nullopt);
    std::vector<HotkeyConfiguration> recorded;
    manager->setOnKeyRecorded([&](HotkeyConfiguration c) { recorded.push_back(c); });
    manager->setRecording(true);

    monitor.flagsChanged(fn, fnFlag | KeyFlags::shift);
    monitor.flagsChanged(fn, fnFlag);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], (HotkeyConfiguration{fn, 0}));
    EXPECT_EQ(delegate->pressed, 0);

    monitor.flagsChanged(fn, 0);
    EXPECT_EQ(delegate->released, 1);
}

TEST_F(HotkeyManagerTest, CancelledRecordingCapturesNothing)
{
    makeManager(std::nullopt);
    int recorded = 0;
    manager->setOnKeyRecorded([&](HotkeyConfiguration) { ++recorded; });
    manager->setRecording(true);
    manager->setRecording(false);
    EXPECT_FALSE(monitor.keyDown(f5));
    EXPECT_EQ(recorded, 0);
}

TEST_F(HotkeyManagerTest, StopThenStartLeavesOneMonitorAndClearsDownFlags)
{
    makeManager(HotkeyConfiguration{f5, 0});
    monitor.keyDown(f5);
    EXPECT_TRUE(manager->isHotkeyDown());
    manager->stop();
    EXPECT_FALSE(monitor.installed());
    EXPECT_TRUE(manager->start());
    EXPECT_TRUE(monitor.installed());
    EXPECT_EQ(monitor.starts - monitor.stops, 1);
    EXPECT_FALSE(manager->isHotkeyDown());
    EXPECT_FALSE(manager->isFnDown());
}

TEST_F(HotkeyManagerTest, StartFailsWithoutKeyboardAccess)
{
    monitor.available = false;
    HotkeyManager unavailable(monitor, std::nullopt);
    EXPECT_FALSE(unavailable.start());
    EXPECT_FALSE(unavailable.isStarted());
}

TEST_F(HotkeyManagerTest, EventsWithoutDelegateOnlyUpdateState)
{
    makeManager(std::nullopt);
    delegate.reset();
    monitor.flagsChanged(fn, fnFlag);
    EXPECT_TRUE(manager->isFnDown());
}

TEST_F(HotkeyManagerTest, ConfigurationChangeTakesEffectWithoutRestart)
{
    makeManager(std::nullopt);
    manager->setConfiguration(HotkeyConfiguration{f5, 0});
    monitor.keyDown(f5);
    monitor.keyUp(f5);
    EXPECT_EQ(delegate->pressed, 1);
    EXPECT_EQ(delegate->released, 1);
}

// Which key the manager takes from the other applications.
struct GrabCase {
    const char* name;
    std::optional<HotkeyConfiguration> configuration;
    std::optional<std::uint16_t> grabbedCode;
};

class HotkeyGrab : public HotkeyManagerTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(HotkeyGrab, TakesOnlyOrdinaryKeys)
{
    makeManager(GetParam().configuration);
    ASSERT_EQ(monitor.grabbed.has_value(), GetParam().grabbedCode.has_value());
    if (monitor.grabbed) {
        EXPECT_EQ(monitor.grabbed->keyCode, *GetParam().grabbedCode);
        EXPECT_EQ(monitor.grabbed->flags, GetParam().configuration->modifiers);
    }
    EXPECT_FALSE(manager->isKeyHeldElsewhere());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HotkeyGrab,
    ::testing::Values(GrabCase{"fn", std::nullopt, std::nullopt}, GrabCase{"f5", HotkeyConfiguration{f5, 0}, f5},
                      GrabCase{"controlShiftK", HotkeyConfiguration{40, KeyFlags::control | KeyFlags::shift}, 40},
                      GrabCase{"rightControlAlone", HotkeyConfiguration{62, 0}, std::nullopt},
                      GrabCase{"leftShiftAlone", HotkeyConfiguration{56, 0}, std::nullopt},
                      GrabCase{"capsLock", HotkeyConfiguration{57, 0}, std::nullopt},
                      GrabCase{"unmappedKey", HotkeyConfiguration{1135, 0}, 1135}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotkeyManagerTest, NewKeyIsTakenAndTheOldGivenBack)
{
    monitor.heldElsewhere = {f5};
    makeManager(HotkeyConfiguration{f5, 0});
    EXPECT_TRUE(manager->isKeyHeldElsewhere());
    EXPECT_FALSE(monitor.grabbed.has_value());

    manager->setConfiguration(HotkeyConfiguration{97, 0});
    EXPECT_FALSE(manager->isKeyHeldElsewhere());
    ASSERT_TRUE(monitor.grabbed.has_value());
    EXPECT_EQ(monitor.grabbed->keyCode, 97);

    manager->setConfiguration(std::nullopt);
    EXPECT_FALSE(monitor.grabbed.has_value());
    manager->setConfiguration(HotkeyConfiguration{97, 0});
    manager->stop();
    EXPECT_FALSE(monitor.grabbed.has_value());
    const int requests = monitor.grabRequests;
    manager->setConfiguration(HotkeyConfiguration{98, 0}); // not started: nothing is taken
    EXPECT_EQ(monitor.grabRequests, requests);
}

struct NameCase {
    std::uint16_t code;
    std::uint64_t modifiers;
    KeyNameTable table;
    const char* expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.code << " 0x" << std::hex << c.modifiers; }

class HotkeyDisplayNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(HotkeyDisplayNameTest, Names)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(hotkeyDisplayName(c.code, c.modifiers, c.table), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HotkeyDisplayNameTest,
    ::testing::Values(NameCase{63, 0, KeyNameTable::settings, "Fn"},
                      NameCase{63, 0x40000, KeyNameTable::settings, "⌃Fn"},
                      NameCase{40, 0x140000, KeyNameTable::settings, "⌃⌘K"},
                      NameCase{40, 0x60000, KeyNameTable::settings, "⌃⇧K"},
                      NameCase{40, 0x1e0000, KeyNameTable::settings, "⌃⌥⇧⌘K"},
                      NameCase{50, 0, KeyNameTable::settings, "Taste 50"},
                      NameCase{96, 0x120000, KeyNameTable::settings, "⇧⌘F5"},
                      NameCase{111, 0, KeyNameTable::settings, "F12"},
                      NameCase{21, 0, KeyNameTable::settings, "4"}, NameCase{22, 0, KeyNameTable::settings, "6"},
                      NameCase{36, 0, KeyNameTable::settings, "↩"}, NameCase{49, 0, KeyNameTable::settings, "␣"},
                      NameCase{126, 0, KeyNameTable::settings, "↑"},
                      NameCase{6, 0, KeyNameTable::onboarding, "Z"},
                      NameCase{49, 0, KeyNameTable::onboarding, "Leertaste"},
                      NameCase{53, 0, KeyNameTable::onboarding, "Esc"},
                      NameCase{122, 0x100000, KeyNameTable::onboarding, "⌘F1"},
                      NameCase{36, 0, KeyNameTable::onboarding, "Taste 36"},
                      NameCase{18, 0, KeyNameTable::onboarding, "Taste 18"}));

} // namespace
