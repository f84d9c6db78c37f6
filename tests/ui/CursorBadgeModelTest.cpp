// The badge's numbers and rules in virtual time: the placement rule and its
// coordinate conversion, tracking, the processing look, the minimum display
// and the overtaken hide, and a caret locator that answers late or never.
#include "fakes/FakeCaretLocator.h"
#include "ManualTimerSource.h"
#include "ui/badge/BadgePlacement.h"
#include "ui/badge/CursorBadgeModel.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class CursorBadgeModelTest : public testing::Test {
protected:
    ManualTimerSource timers;
    FakeCaretLocator caret;
    QPoint pointer{500, 400};
    CursorBadgeModel badge{timers, caret,
                           CursorBadgeModel::Environment{.pointer = [this] { return pointer; },
                                                         .toLogical = [](QRect r) { return r; }}};

    static QPoint pointerOrigin(QPoint p) { return p + QPoint(18, 8); }
};

struct PlacementCase {
    const char* name;
    std::optional<QRect> caret;
    QPoint origin;
};

class PlacementTest : public CursorBadgeModelTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, StandsRightOfTheCaretBottomsAlignedOrBelowThePointer)
{
    caret.caret = GetParam().caret;
    badge.show();
    EXPECT_TRUE(badge.isVisible());
    EXPECT_EQ(badge.origin(), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, PlacementTest,
    testing::Values(
        // A caret is zero wide: 4 px right of it, bottom on its bottom (220 - 28).
        PlacementCase{"Caret", QRect(100, 200, 0, 20), QPoint(104, 192)},
        // A selection: right of its bounding rectangle, bottoms aligned.
        PlacementCase{"Selection", QRect(100, 200, 80, 40), QPoint(184, 212)},
        // No caret: 18 right of the pointer, top edge 8 below it.
        PlacementCase{"NoCaret", std::nullopt, QPoint(518, 408)}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

struct ConversionCase {
    const char* name;
    QRect device;
    QPoint screenOrigin;
    double ratio;
    QRect logical;
};

class ConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, DevicePixelsBecomeLogicalOnes)
{
    EXPECT_EQ(BadgePlacement::toLogical(GetParam().device, GetParam().screenOrigin, GetParam().ratio),
              GetParam().logical);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ConversionTest,
    testing::Values(ConversionCase{"Unscaled", QRect(100, 200, 0, 20), QPoint(0, 0), 1.0, QRect(100, 200, 0, 20)},
                    ConversionCase{"Doubled", QRect(200, 400, 16, 40), QPoint(0, 0), 2.0, QRect(100, 200, 8, 20)},
                    // A second screen right of the first keeps its origin.
                    ConversionCase{"SecondScreenDoubled", QRect(2120, 100, 10, 40), QPoint(1920, 0), 2.0,
                                   QRect(2020, 50, 5, 20)},
                    ConversionCase{"OneAndAHalf", QRect(150, 300, 0, 30), QPoint(0, 0), 1.5, QRect(100, 200, 0, 20)}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST_F(CursorBadgeModelTest, PlacementUsesTheConversionOnce)
{
    CursorBadgeModel scaled(timers, caret,
                            CursorBadgeModel::Environment{.pointer = [this] { return pointer; },
                                                          .toLogical = [](QRect r) {
                                                              return BadgePlacement::toLogical(r, QPoint(), 2.0);
                                                          }});
    caret.caret = QRect(200, 400, 0, 40);
    scaled.show();
    EXPECT_EQ(scaled.origin(), QPoint(104, 192));
}

TEST_F(CursorBadgeModelTest, TracksTheCaretThirtyTimesASecond)
{
    caret.caret = QRect(100, 200, 0, 20);
    badge.show();
    const int asked = caret.requests;
    // The caret moves to another window: the badge follows at the next tick.
    caret.caret = QRect(900, 700, 0, 16);
    timers.advance(33ms);
    EXPECT_EQ(badge.origin(), QPoint(904, 688));
    EXPECT_EQ(caret.requests, asked + 1);
    timers.advance(967ms);
    EXPECT_EQ(caret.requests, asked + 30);
}

TEST_F(CursorBadgeModelTest, WithoutACaretFollowsThePointerAndKeepsAsking)
{
    badge.show();
    pointer = QPoint(10, 20);
    timers.advance(33ms);
    EXPECT_EQ(badge.origin(), pointerOrigin(QPoint(10, 20)));
    caret.caret = QRect(300, 300, 0, 20);
    timers.advance(33ms);
    EXPECT_EQ(badge.origin(), QPoint(304, 292));
}

TEST_F(CursorBadgeModelTest, ShowsThePointerFallbackUntilTheCaretAnswers)
{
    caret.answerAtOnce = false;
    caret.caret = QRect(100, 200, 0, 20);
    badge.show();
    EXPECT_EQ(badge.origin(), pointerOrigin(pointer));
    // A slow application gets one question at a time.
    timers.advance(100ms);
    EXPECT_EQ(caret.requests, 1);
    ASSERT_TRUE(caret.answer());
    EXPECT_EQ(badge.origin(), QPoint(104, 192));
}

TEST_F(CursorBadgeModelTest, AHungApplicationLeavesTheBadgeAtThePointer)
{
    caret.caret = QRect(100, 200, 0, 20);
    badge.show();
    EXPECT_EQ(badge.origin(), QPoint(104, 192));
    // The application stops answering: after the time-out the pointer counts.
    caret.answerAtOnce = false;
    timers.advance(100ms);
    EXPECT_EQ(badge.origin(), QPoint(104, 192));
    timers.advance(CursorBadgeModel::caretTimeout + 33ms);
    EXPECT_EQ(badge.origin(), pointerOrigin(pointer));
    pointer = QPoint(40, 50);
    timers.advance(33ms);
    EXPECT_EQ(badge.origin(), pointerOrigin(pointer));
    EXPECT_EQ(caret.pending.size(), 1U);
    // It wakes up: the answer places the badge and tracking asks again.
    caret.answerAtOnce = true;
    ASSERT_TRUE(caret.answer());
    EXPECT_EQ(badge.origin(), QPoint(104, 192));
}

TEST_F(CursorBadgeModelTest, FadesInOverFifteenHundredthsOfASecond)
{
    badge.show();
    EXPECT_DOUBLE_EQ(badge.opacity(), 0.0);
    timers.advance(75ms);
    EXPECT_NEAR(badge.opacity(), 0.5, 0.01);
    timers.advance(75ms);
    EXPECT_DOUBLE_EQ(badge.opacity(), 1.0);
}

TEST_F(CursorBadgeModelTest, ProcessingShowsThePulsingBrainWhereTheBadgeStands)
{
    caret.caret = QRect(100, 200, 0, 20);
    badge.show();
    timers.advance(300ms);
    badge.showProcessing();
    EXPECT_EQ(badge.symbol(), CursorBadgeModel::Symbol::brain);
    EXPECT_FALSE(badge.isTracking());
    const int asked = caret.requests;
    caret.caret = QRect(700, 700, 0, 20);
    timers.advance(600ms);
    EXPECT_EQ(badge.origin(), QPoint(104, 192));
    EXPECT_EQ(caret.requests, asked);
    // The pulse: 1.0 -> 0.4 in 0.6 s and back.
    EXPECT_NEAR(badge.opacity(), 0.4, 1e-9);
    timers.advance(600ms);
    EXPECT_NEAR(badge.opacity(), 1.0, 1e-9);
}

struct MinimumDisplayCase {
    const char* name;
    std::chrono::milliseconds hideAfter;
    // Still visible this long after hide(), hidden 0.15 s later.
    std::chrono::milliseconds keptFor;
};

class MinimumDisplayTest : public CursorBadgeModelTest, public testing::WithParamInterface<MinimumDisplayCase> {};

TEST_P(MinimumDisplayTest, TheBrainStaysOneAndAHalfSeconds)
{
    badge.show();
    badge.showProcessing();
    timers.advance(GetParam().hideAfter);
    badge.hide();
    if (GetParam().keptFor.count() > 0) {
        EXPECT_TRUE(badge.isHidePending());
        timers.advance(GetParam().keptFor - 1ms);
        EXPECT_TRUE(badge.isVisible());
        EXPECT_EQ(badge.symbol(), CursorBadgeModel::Symbol::brain);
        EXPECT_GT(badge.opacity(), 0.3);
        timers.advance(1ms);
    }
    // Fading now: gone 0.15 s later.
    EXPECT_TRUE(badge.isVisible());
    timers.advance(CursorBadgeModel::fade - 1ms);
    EXPECT_TRUE(badge.isVisible());
    timers.advance(1ms);
    EXPECT_FALSE(badge.isVisible());
    EXPECT_EQ(timers.activeTimers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rule, MinimumDisplayTest,
                         testing::Values(MinimumDisplayCase{"HideAt400ms", 400ms, 1100ms},
                                         MinimumDisplayCase{"HideAt2s", 2000ms, 0ms},
                                         MinimumDisplayCase{"HideAt1500ms", 1500ms, 0ms}),
                         [](const testing::TestParamInfo<MinimumDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CursorBadgeModelTest, HideWhileListeningFadesAtOnce)
{
    badge.show();
    timers.advance(300ms);
    badge.hide();
    EXPECT_FALSE(badge.isTracking());
    EXPECT_FALSE(badge.isHidePending());
    timers.advance(150ms);
    EXPECT_FALSE(badge.isVisible());
}

TEST_F(CursorBadgeModelTest, AHideOvertakenByANewShowDoesNothing)
{
    badge.show();
    badge.showProcessing();
    timers.advance(400ms);
    badge.hide(); // would hide at 1.5 s
    timers.advance(600ms);
    badge.show(); // the next dictation
    timers.advance(2000ms);
    EXPECT_TRUE(badge.isVisible());
    EXPECT_EQ(badge.symbol(), CursorBadgeModel::Symbol::ear);
    EXPECT_TRUE(badge.isTracking());
    EXPECT_DOUBLE_EQ(badge.opacity(), 1.0);
    // Its own hide while listening is immediate again.
    badge.hide();
    timers.advance(150ms);
    EXPECT_FALSE(badge.isVisible());
}

TEST_F(CursorBadgeModelTest, AFadeOvertakenByANewShowDoesNothing)
{
    badge.show();
    timers.advance(300ms);
    badge.hide();
    timers.advance(100ms);
    badge.show();
    timers.advance(500ms);
    EXPECT_TRUE(badge.isVisible());
    EXPECT_DOUBLE_EQ(badge.opacity(), 1.0);
}

TEST_F(CursorBadgeModelTest, AnAnswerAfterTheBadgeIsGoneIsDropped)
{
    caret.answerAtOnce = false;
    auto owned = std::make_unique<CursorBadgeModel>(
        timers, caret,
        CursorBadgeModel::Environment{.pointer = [this] { return pointer; }, .toLogical = [](QRect r) { return r; }});
    owned->show();
    owned.reset();
    EXPECT_TRUE(caret.answer());
}

} // namespace
