// The parts of the X11 layer that need no server: the typing plan, the
// key table and the ledger of injected keys.
#include "ManualTimerSource.h"

#include "os/KeyEvent.h"
#include "os/x11/InjectedKeyLedger.h"
#include "os/x11/TypingPlan.h"
#include "os/x11/X11KeyTable.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, ...) break its templates.
#include <X11/X.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;

namespace {

// XF86XK_Fn; its header's macro is not usable from C++.
constexpr unsigned long fnKeysym = 0x100811d0;

// Keycodes 10..14 of a tiny two-level layout; 13 is free.
TypingPlan::Keymap tinyKeymap()
{
    return {10, 2, {XK_a, XK_A, XK_1, XK_exclam, XK_udiaeresis, XK_Udiaeresis, NoSymbol, NoSymbol, XK_Return, NoSymbol}};
}

TEST(TypingPlanTest, UsesLayoutKeysWithShiftAndSpareKeysForTheRest)
{
    const auto steps = TypingPlan::plan(U"aA!ü€🎉\n", tinyKeymap());
    const std::vector<TypingPlan::Step> expected{
        {XK_a, 10, false}, {XK_A, 10, true}, {XK_exclam, 11, true}, {XK_udiaeresis, 12, false},
        {XK_EuroSign, 0, false}, {0x0101f389, 0, false}, {XK_Return, 14, false},
    };
    EXPECT_EQ(steps, expected);
}

TEST(TypingPlanTest, SkipsControlCharactersWithoutKey)
{
    EXPECT_TRUE(TypingPlan::plan(std::u32string(U"\x01\x1b"), tinyKeymap()).empty());
}

TEST(TypingPlanTest, SpareKeycodesAreThoseWithoutSymbols)
{
    EXPECT_EQ(TypingPlan::spareKeycodes(tinyKeymap()), std::vector<int>{13});
}

struct KeyCase {
    unsigned long keysym;
    std::uint16_t macKeyCode;
};

class X11KeyTableTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(X11KeyTableTest, TranslatesBothWays)
{
    EXPECT_EQ(X11KeyTable::macKeyCode(GetParam().keysym), GetParam().macKeyCode);
}

INSTANTIATE_TEST_SUITE_P(Keys, X11KeyTableTest,
                         ::testing::Values(KeyCase{XK_a, 0}, KeyCase{XK_z, 6}, KeyCase{XK_y, 16}, KeyCase{XK_v, 9},
                                           KeyCase{XK_Return, 36}, KeyCase{XK_F5, 96}, KeyCase{XK_F1, 122},
                                           KeyCase{XK_Scroll_Lock, 107}, KeyCase{XK_Pause, 113},
                                           KeyCase{fnKeysym, 63}, KeyCase{XK_Super_L, 55},
                                           KeyCase{XK_Control_R, 62}, KeyCase{XK_Up, 126}));

TEST(X11KeyTableTest, PostingUsesTheFirstKeysymOfACode)
{
    EXPECT_EQ(X11KeyTable::keysym(9), static_cast<unsigned long>(XK_v));
    EXPECT_EQ(X11KeyTable::keysym(36), static_cast<unsigned long>(XK_Return));
    EXPECT_EQ(X11KeyTable::keysym(107), static_cast<unsigned long>(XK_F14));
    EXPECT_FALSE(X11KeyTable::macKeyCode(XK_odiaeresis).has_value());
}

TEST(X11KeyTableTest, ModifierFlags)
{
    const auto rightControl = X11KeyTable::modifier(XK_Control_R);
    ASSERT_TRUE(rightControl.has_value());
    EXPECT_EQ(rightControl->flag | rightControl->deviceFlag, KeyFlags::control | KeyFlags::deviceRightControl);
    EXPECT_EQ(X11KeyTable::modifier(fnKeysym)->flag, KeyFlags::secondaryFn);
    EXPECT_TRUE(X11KeyTable::modifier(XK_Caps_Lock)->toggles);
    EXPECT_FALSE(X11KeyTable::modifier(XK_F5).has_value());
}

TEST(InjectedKeyLedgerTest, EachInjectedEventIsTakenOnce)
{
    ManualTimerSource clock;
    InjectedKeyLedger ledger(clock);
    ledger.noteInjected(38, true);
    ledger.noteInjected(38, false);
    EXPECT_FALSE(ledger.takeInjected(38, false) && ledger.takeInjected(38, false));
    EXPECT_TRUE(ledger.takeInjected(38, true));
    EXPECT_FALSE(ledger.takeInjected(38, true));
}

TEST(InjectedKeyLedgerTest, UnclaimedEntriesExpire)
{
    ManualTimerSource clock;
    InjectedKeyLedger ledger(clock);
    ledger.noteInjected(38, true);
    clock.advance(InjectedKeyLedger::lifetime + 1ms);
    EXPECT_FALSE(ledger.takeInjected(38, true));
}

} // namespace
