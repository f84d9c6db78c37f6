// The overlay's numbers and rules in virtual time: the level response, the
// processing look, the fades, the screen-change rule and the overtaken hide.
#include "ManualTimerSource.h"
#include "ui/overlay/OverlayGeometry.h"
#include "ui/overlay/RecordingOverlayModel.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr QRect screen{0, 0, 1280, 1024};

class RecordingOverlayModelTest : public testing::Test {
protected:
    ManualTimerSource timers;
    RecordingOverlayModel model{timers, screen};
};

struct LevelCase {
    const char* name;
    std::vector<float> levels;
    float smoothed;
    double glow;
};

class LevelResponseTest : public RecordingOverlayModelTest, public testing::WithParamInterface<LevelCase> {};

TEST_P(LevelResponseTest, SmoothsAndMovesTheRadiusOnlyByMoreThanOne)
{
    model.show(screen);
    for (float level : GetParam().levels)
        model.updateLevel(level);
    EXPECT_NEAR(model.smoothedLevel(), GetParam().smoothed, 1e-6);
    EXPECT_NEAR(model.currentGlow(), GetParam().glow, 1e-4);
    EXPECT_NEAR(model.look().glowRadius, GetParam().glow, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelResponseTest,
    testing::Values(
        // 0.8 x 0.5 rising: 18 + 102 x 0.4
        LevelCase{"Rising", {0.5f}, 0.4f, 58.8},
        // 0.4 x 0 + 0.6 x 0.4 falling: 18 + 102 x 0.24
        LevelCase{"Falling", {0.5f, 0.0f}, 0.24f, 42.48},
        // an equal level takes the falling branch and stays where it is
        LevelCase{"Equal", {0.5f, 0.4f}, 0.4f, 58.8},
        // not clamped: 0.8 x 2 = 1.6 gives 181.2
        LevelCase{"AboveOne", {2.0f}, 1.6f, 181.2},
        // a level of 1 held drives the radius towards 120: 99.6, 115.92,
        // 119.184, and then every further step stays within 1 of it
        LevelCase{"SustainedOne", std::vector<float>(20, 1.0f), 1.0f, 119.184},
        // 18.408 and 18.816 are within 1 of 18; 19.1424 is not
        LevelCase{"SmallStepsAccumulate", {0.005f, 0.009f}, 0.008f, 18.0},
        LevelCase{"AccumulatedStepApplied", {0.005f, 0.009f, 0.012f}, 0.0112f, 19.1424}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(RecordingOverlayModelTest, ShowFadesInTheTealGlowAtRest)
{
    model.show(screen);
    EXPECT_TRUE(model.isVisible());
    OverlayLook look = model.look();
    EXPECT_TRUE(look.hasGlow);
    EXPECT_FALSE(look.hasMeteor);
    EXPECT_EQ(look.glowColor, RecordingOverlayModel::tealColor());
    EXPECT_DOUBLE_EQ(look.glowRadius, 18.0);
    EXPECT_DOUBLE_EQ(look.glowOpacity, 1.0);
    EXPECT_DOUBLE_EQ(look.viewAlpha, 0.0);
    timers.advance(150ms);
    EXPECT_GT(model.look().viewAlpha, 0.5); // ease-out: more than half way at half time
    EXPECT_LT(model.look().viewAlpha, 1.0);
    timers.advance(150ms);
    EXPECT_DOUBLE_EQ(model.look().viewAlpha, 1.0);
    // Nothing moves at rest: no frames are drawn until the next level.
    timers.advance(100ms);
    EXPECT_FALSE(model.isAnimating());
    EXPECT_EQ(timers.activeTimers(), 0);
}

TEST_F(RecordingOverlayModelTest, ProcessingTurnsTheGlowOrangeAndRunsTheMeteor)
{
    model.show(screen);
    timers.advance(300ms);
    model.updateLevel(1.0f);
    const double before = model.currentGlow();
    model.showProcessing(screen);
    EXPECT_TRUE(model.isProcessingMode());
    EXPECT_DOUBLE_EQ(model.currentGlow(), 4.0);
    EXPECT_NEAR(model.look().glowRadius, before, 1e-9);
    EXPECT_DOUBLE_EQ(model.look().glowOpacity, 0.15);

    timers.advance(200ms);
    EXPECT_NEAR(model.look().glowRadius, (before + 4.0) / 2, 1e-6); // ease-in-ease-out is symmetric
    timers.advance(200ms);
    OverlayLook look = model.look();
    EXPECT_DOUBLE_EQ(look.glowRadius, 4.0);
    EXPECT_NEAR(look.glowColor.redF(), 1.0, 1e-3);
    EXPECT_NEAR(look.glowColor.greenF(), 0.6, 1e-3);
    EXPECT_NEAR(look.glowColor.blueF(), 0.0, 1e-3);
    EXPECT_NEAR(look.glowColor.alphaF(), 0.2, 1e-3);
    // The pulse: 0.15 -> 0.35 in 0.8 s and back.
    timers.advance(400ms);
    EXPECT_NEAR(model.look().glowOpacity, 0.35, 1e-9);
    timers.advance(800ms);
    EXPECT_NEAR(model.look().glowOpacity, 0.15, 1e-9);

    // Level updates change nothing now.
    model.updateLevel(0.0f);
    EXPECT_DOUBLE_EQ(model.currentGlow(), 4.0);
    EXPECT_TRUE(model.isAnimating());
}

struct MeteorCase {
    std::chrono::milliseconds after;
    double start;
    double end;
};

class MeteorTest : public RecordingOverlayModelTest, public testing::WithParamInterface<MeteorCase> {};

TEST_P(MeteorTest, RunsOneLapIn2500msAndShrinksAtTheCorner)
{
    model.showProcessing(screen);
    timers.advance(GetParam().after);
    const OverlayLook look = model.look();
    ASSERT_TRUE(look.hasMeteor);
    EXPECT_NEAR(look.meteorStart, GetParam().start, 1e-9);
    EXPECT_NEAR(look.meteorEnd, GetParam().end, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Laps, MeteorTest,
                         testing::Values(MeteorCase{0ms, 0.0, 0.15}, MeteorCase{1250ms, 0.5, 0.65},
                                         MeteorCase{2400ms, 0.96, 1.0}, MeteorCase{2500ms, 0.0, 0.15},
                                         MeteorCase{3125ms, 0.25, 0.4}));

TEST_F(RecordingOverlayModelTest, ProcessingOnANeverShownOverlayShowsOnlyTheMeteorAtOnce)
{
    model.showProcessing(screen);
    EXPECT_TRUE(model.isVisible());
    const OverlayLook look = model.look();
    EXPECT_FALSE(look.hasGlow);
    EXPECT_TRUE(look.hasMeteor);
    EXPECT_DOUBLE_EQ(look.viewAlpha, 1.0);
}

TEST_F(RecordingOverlayModelTest, HideRemovesTheMeteorFadesAndOrdersOut)
{
    model.show(screen);
    timers.advance(300ms);
    model.updateLevel(0.8f);
    model.showProcessing(screen);
    timers.advance(500ms);
    model.hide();
    EXPECT_FALSE(model.look().hasMeteor);
    EXPECT_FALSE(model.isProcessingMode());
    EXPECT_FLOAT_EQ(model.smoothedLevel(), 0.0f);
    // The glow keeps its orange and its pulse while it fades.
    EXPECT_NEAR(model.look().glowColor.alphaF(), 0.2, 1e-3);
    EXPECT_TRUE(model.isVisible());
    timers.advance(100ms);
    EXPECT_GT(model.look().viewAlpha, 0.0);
    EXPECT_LT(model.look().viewAlpha, 1.0);
    timers.advance(100ms);
    EXPECT_FALSE(model.isVisible());
    EXPECT_EQ(timers.activeTimers(), 0);
}

TEST_F(RecordingOverlayModelTest, AHideOvertakenByANewShowDoesNothing)
{
    model.show(screen);
    timers.advance(300ms);
    model.hide();
    timers.advance(100ms);
    model.show(screen);
    timers.advance(1000ms);
    EXPECT_TRUE(model.isVisible());
    EXPECT_DOUBLE_EQ(model.look().viewAlpha, 1.0);
}

TEST_F(RecordingOverlayModelTest, ProcessingDuringTheFadeOutStaysVisible)
{
    model.show(screen);
    timers.advance(300ms);
    model.hide();
    timers.advance(100ms);
    model.showProcessing(screen);
    timers.advance(1000ms);
    EXPECT_TRUE(model.isVisible());
    EXPECT_DOUBLE_EQ(model.look().viewAlpha, 1.0);
    EXPECT_TRUE(model.look().hasMeteor);
}

TEST_F(RecordingOverlayModelTest, SmoothingStartsAgainAfterHideAndSetupGlow)
{
    model.show(screen);
    model.updateLevel(1.0f);
    model.hide();
    model.updateLevel(0.5f);
    EXPECT_FLOAT_EQ(model.smoothedLevel(), 0.4f); // from 0, rising
    model.setupGlow();
    EXPECT_FLOAT_EQ(model.smoothedLevel(), 0.0f);
    EXPECT_DOUBLE_EQ(model.currentGlow(), 18.0);
}

TEST_F(RecordingOverlayModelTest, ScreenChangeWhileHiddenDoesNothing)
{
    model.screenDidChange(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(model.frame(), screen);
    EXPECT_FALSE(model.isVisible());
}

TEST_F(RecordingOverlayModelTest, ScreenChangeWhileRecordingRefitsAndRebuildsTheGlow)
{
    model.show(screen);
    model.updateLevel(1.0f);
    model.screenDidChange(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(model.frame(), QRect(0, 0, 1920, 1080));
    EXPECT_DOUBLE_EQ(model.currentGlow(), 18.0);
    EXPECT_FLOAT_EQ(model.smoothedLevel(), 0.0f);
}

TEST_F(RecordingOverlayModelTest, ScreenChangeWhileProcessingReturnsToTheTealGlow)
{
    model.show(screen);
    model.showProcessing(screen);
    timers.advance(500ms);
    model.screenDidChange(QRect(1920, 0, 2560, 1440));
    EXPECT_EQ(model.frame(), QRect(1920, 0, 2560, 1440));
    EXPECT_FALSE(model.isProcessingMode());
    const OverlayLook look = model.look();
    EXPECT_FALSE(look.hasMeteor);
    EXPECT_EQ(look.glowColor, RecordingOverlayModel::tealColor());
    EXPECT_DOUBLE_EQ(look.glowRadius, 18.0);
    EXPECT_DOUBLE_EQ(look.glowOpacity, 1.0);
    // Levels count again until the next processing.
    model.updateLevel(0.5f);
    EXPECT_NEAR(model.currentGlow(), 58.8, 1e-4);
}

TEST_F(RecordingOverlayModelTest, ScreenChangeWithoutAScreenKeepsTheFrame)
{
    model.show(screen);
    model.screenDidChange(std::nullopt);
    EXPECT_EQ(model.frame(), screen);
}

TEST_F(RecordingOverlayModelTest, TheHintShowsWhileRecordingOnly)
{
    const QString hint = QStringLiteral("Drücke die Taste noch einmal, um die Aufnahme zu beenden.");
    model.setHint(hint);
    model.show(screen);
    EXPECT_EQ(model.look().hint, hint);
    model.startProcessing();
    EXPECT_EQ(model.look().hint, QString()) << "processing ends with no press";
    model.setupGlow();
    EXPECT_EQ(model.look().hint, hint);
    model.setHint(QString());
    EXPECT_EQ(model.look().hint, QString());
}

TEST(RecordingOverlayModelScreens, WithoutAScreenCovers1920By1080AndKeepsIt)
{
    ManualTimerSource timers;
    RecordingOverlayModel model(timers, std::nullopt);
    EXPECT_EQ(model.frame(), QRect(0, 0, 1920, 1080));
    model.show(std::nullopt);
    EXPECT_EQ(model.frame(), QRect(0, 0, 1920, 1080));
    model.hide();
    timers.advance(300ms);
    model.showProcessing(std::nullopt);
    EXPECT_EQ(model.frame(), QRect(0, 0, 1920, 1080));
}

TEST(RecordingOverlayModelScreens, ShowFollowsThePrimaryScreenOfThatMoment)
{
    ManualTimerSource timers;
    RecordingOverlayModel model(timers, QRect(0, 0, 800, 600));
    model.show(QRect(0, 0, 1024, 768));
    EXPECT_EQ(model.frame(), QRect(0, 0, 1024, 768));
}

// The geometry the view paints by.
TEST(OverlayGeometry, PerimeterRunsClockwiseFromTheTopRightCorner)
{
    const QSize size(100, 50); // perimeter 300
    EXPECT_EQ(OverlayGeometry::perimeterPath(size, 0.0, 0.1), QPolygonF({QPointF(100, 0), QPointF(100, 30)}));
    // Round the bottom-right corner, then along the bottom to the left.
    EXPECT_EQ(OverlayGeometry::perimeterPath(size, 0.1, 0.3),
              QPolygonF({QPointF(100, 30), QPointF(100, 50), QPointF(60, 50)}));
    // Up the left edge, round the top-left corner and along the top.
    EXPECT_EQ(OverlayGeometry::perimeterPath(size, 0.6, 1.0),
              QPolygonF({QPointF(0, 20), QPointF(0, 0), QPointF(100, 0)}));
    EXPECT_TRUE(OverlayGeometry::perimeterPath(size, 1.0, 1.0).isEmpty());
}

TEST(OverlayGeometry, TheMiddleIsNeverPainted)
{
    const QSize size(1280, 1024);
    OverlayLook look;
    look.viewAlpha = 1.0;
    look.hasGlow = true;
    look.glowRadius = 120.0;
    look.hasMeteor = true;
    look.meteorStart = 0.3;
    look.meteorEnd = 0.45;
    const QRect middle(400, 300, 480, 424);
    for (bool opaque : {false, true})
        EXPECT_FALSE(OverlayGeometry::paintedRegion(size, look, opaque).intersects(middle)) << opaque;
    // The glow reaches as deep as it is visible; the opaque band half as far.
    EXPECT_EQ(OverlayGeometry::glowDepth(120.0), 151);
    EXPECT_LT(OverlayGeometry::glowStrength(120.0, 151.0), 0.01);
    EXPECT_DOUBLE_EQ(OverlayGeometry::glowStrength(18.0, 0.0), 0.5);
    EXPECT_EQ(OverlayGeometry::bandWidth(look), 60);
}

TEST(OverlayGeometry, TheHintIsRepaintedAndShownWhereItStandsAndOnlyThere)
{
    const QSize size(1280, 1024);
    OverlayLook without;
    without.viewAlpha = 1.0;
    without.hasGlow = true;
    OverlayLook with = without;
    with.hint = QStringLiteral("Noch einmal drücken");
    const QRect hint = OverlayGeometry::hintRect(size);
    EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(hint));
    EXPECT_LT(hint.bottom(), 100) << "at the top, clear of the middle";
    for (bool opaque : {false, true}) {
        EXPECT_TRUE(OverlayGeometry::changedRegion(size, without, with, opaque).contains(hint)) << opaque;
        EXPECT_FALSE(OverlayGeometry::paintedRegion(size, without, opaque).intersects(hint.adjusted(200, 20, -200, 0)))
            << opaque;
    }
    EXPECT_TRUE(OverlayGeometry::opaqueShape(size, with).contains(hint));
    EXPECT_FALSE(OverlayGeometry::opaqueShape(size, without).contains(hint));
}

TEST(OverlayGeometry, AMovingMeteorRepaintsOnlyWhereItWasAndIs)
{
    const QSize size(1920, 1080);
    OverlayLook before;
    before.viewAlpha = 1.0;
    before.hasMeteor = true;
    before.meteorStart = 0.0;
    before.meteorEnd = 0.15;
    OverlayLook after = before;
    after.meteorStart = 0.01;
    after.meteorEnd = 0.16;
    const QRegion changed = OverlayGeometry::changedRegion(size, before, after, false);
    EXPECT_FALSE(changed.isEmpty());
    // The repainted area stays a small part of the screen.
    std::int64_t area = 0;
    for (const QRect& rect : changed)
        area += static_cast<std::int64_t>(rect.width()) * rect.height();
    EXPECT_LT(area, std::int64_t{1920} * 1080 / 10);
    EXPECT_TRUE(OverlayGeometry::changedRegion(size, after, after, false).isEmpty());
    // Down the right edge from y 0...900 to 60...960: the middle of the
    // streak looks the same in both frames.
    EXPECT_FALSE(changed.contains(QPoint(1915, 450)));
    EXPECT_TRUE(changed.contains(QPoint(1915, 30)));  // where the tail was
    EXPECT_TRUE(changed.contains(QPoint(1915, 930))); // where the head went
}

TEST(OverlayGeometry, AFaintPulseStepRepaintsOnlyWhenItShows)
{
    OverlayLook a;
    a.viewAlpha = 1.0;
    a.hasGlow = true;
    a.glowColor = QColor::fromRgbF(1.0f, 0.6f, 0.0f, 0.2f);
    a.glowRadius = 4.0;
    a.glowOpacity = 0.15;
    OverlayLook b = a;
    b.glowOpacity = 0.16; // 0.5 x 0.2 x 0.16 x 255 = 4.08, as 0.15 gives 3.8
    EXPECT_TRUE(OverlayGeometry::looksTheSameGlow(a, b));
    b.glowOpacity = 0.35; // 8.9
    EXPECT_FALSE(OverlayGeometry::looksTheSameGlow(a, b));
}

TEST(OverlayGeometry, EdgeBandLeavesTheMiddleOut)
{
    const QRegion band = OverlayGeometry::edgeBand(QSize(100, 80), 10);
    EXPECT_TRUE(band.contains(QPoint(0, 0)));
    EXPECT_TRUE(band.contains(QPoint(99, 79)));
    EXPECT_TRUE(band.contains(QPoint(50, 9)));
    EXPECT_FALSE(band.contains(QPoint(50, 10)));
    EXPECT_FALSE(band.contains(QPoint(50, 40)));
    EXPECT_TRUE(OverlayGeometry::edgeBand(QSize(100, 80), 0).isEmpty());
}

} // namespace
