#include "DesktopFakes.h"

#include "desktop/CommandKeyboardMonitor.h"
#include "desktop/HotkeyManager.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint16_t f9 = 101;
constexpr std::uint64_t control = KeyFlags::control;

enum class Step { press, release, releaseWithShift, toggle, cancel };

struct CommandCase {
    const char* name;
    std::optional<HotkeyConfiguration> key;
    std::vector<Step> steps;
    int pressed;
    int released;
    bool held;
    bool shiftAfter; // Shift counts as held after the steps
};

class CommandKeyboardMonitorTable : public ::testing::TestWithParam<CommandCase> { };

// The commands drive the real hotkey manager, as in the program.
TEST_P(CommandKeyboardMonitorTable, CommandsBecomeTheConfiguredKey)
{
    const CommandCase& c = GetParam();
    CommandKeyboardMonitor keys(nullptr, [&c] { return c.key; });
    HotkeyManager manager(keys, c.key);
    auto delegate = std::make_shared<CountingDelegate>();
    manager.setDelegate(delegate);
    ASSERT_TRUE(manager.start());

    for (Step step : c.steps) {
        switch (step) {
        case Step::press:
            keys.press();
            break;
        case Step::release:
            keys.release(false);
            break;
        case Step::releaseWithShift:
            keys.release(true);
            break;
        case Step::toggle:
            keys.toggle();
            break;
        case Step::cancel:
            keys.cancel();
            break;
        }
    }
    EXPECT_EQ(delegate->pressed, c.pressed);
    EXPECT_EQ(delegate->released, c.released);
    EXPECT_EQ(keys.isHeld(), c.held);
    EXPECT_EQ(manager.isHotkeyDown() || manager.isFnDown(), c.held);
    EXPECT_EQ((keys.currentModifierFlags() & KeyFlags::shift) != 0, c.shiftAfter);
}

using S = Step;
const HotkeyConfiguration controlF9{f9, control};

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandKeyboardMonitorTable,
    ::testing::Values(
        CommandCase{"fnPressRelease", std::nullopt, {S::press, S::release}, 1, 1, false, false},
        CommandCase{"keyWithModifiers", controlF9, {S::press, S::release}, 1, 1, false, false},
        CommandCase{"shiftAtRelease", controlF9, {S::press, S::releaseWithShift}, 1, 1, false, true},
        CommandCase{
            "shiftLastsUntilNextPress", controlF9, {S::press, S::releaseWithShift, S::press}, 2, 1, true, false},
        CommandCase{"releaseWithoutPressDoesNothing", controlF9, {S::release, S::releaseWithShift}, 0, 0, false, false},
        // A lost release (Shift pressed during the hold on sway): the next
        // press ends the hold instead of being swallowed.
        CommandCase{"pressWhileHeldEnds", controlF9, {S::press, S::press}, 1, 1, false, false},
        CommandCase{"toggleTwice", controlF9, {S::toggle, S::toggle}, 1, 1, false, false},
        CommandCase{"toggleThrice", std::nullopt, {S::toggle, S::toggle, S::toggle}, 2, 1, true, false},
        CommandCase{"cancelLetsGo", controlF9, {S::press, S::cancel, S::press}, 2, 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandKeyboardMonitor, HoldKeepsItsKeyWhenTheSettingChanges)
{
    std::optional<HotkeyConfiguration> key = HotkeyConfiguration{f9, 0};
    CommandKeyboardMonitor keys(nullptr, [&key] { return key; });
    HotkeyManager manager(keys, key);
    auto delegate = std::make_shared<CountingDelegate>();
    manager.setDelegate(delegate);
    ASSERT_TRUE(manager.start());
    keys.press();
    key.reset();
    keys.release(false);
    EXPECT_EQ(delegate->released, 1);
}

TEST(CommandKeyboardMonitor, DesktopKeyboardAndCommandsReachTheSameManager)
{
    FakeKeyboardMonitor desktop;
    desktop.hasFnKey = false;
    const std::optional<HotkeyConfiguration> key = HotkeyConfiguration{f9, 0};
    CommandKeyboardMonitor keys(&desktop, [&key] { return key; });
    HotkeyManager manager(keys, key);
    auto delegate = std::make_shared<CountingDelegate>();
    manager.setDelegate(delegate);
    ASSERT_TRUE(manager.start());
    // The desktop's monitor still takes the key away from other windows.
    ASSERT_TRUE(desktop.grabbed.has_value());
    EXPECT_EQ(desktop.grabbed->keyCode, f9);

    desktop.keyDown(f9);
    desktop.keyUp(f9);
    keys.press();
    keys.release(false);
    EXPECT_EQ(delegate->pressed, 2);
    EXPECT_EQ(delegate->released, 2);
    EXPECT_FALSE(keys.reportsFnKey());

    desktop.flagsChanged(56, KeyFlags::shift);
    EXPECT_EQ(keys.currentModifierFlags() & KeyFlags::shift, KeyFlags::shift);
    manager.stop();
    EXPECT_EQ(desktop.stops, 1);
}

TEST(CommandKeyboardMonitor, StartFailsOnlyWithTheDesktopsMonitor)
{
    FakeKeyboardMonitor desktop;
    desktop.available = false;
    CommandKeyboardMonitor wrapped(&desktop, [] { return std::nullopt; });
    CommandKeyboardMonitor commandsOnly(nullptr, [] { return std::nullopt; });
    HotkeyManager first(wrapped, std::nullopt);
    HotkeyManager second(commandsOnly, std::nullopt);
    EXPECT_FALSE(first.start());
    EXPECT_TRUE(second.start());
}

} // namespace
