// Animated values on the virtual clock.
#include "core/Tween.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Tween, RunsFromStartToEndWithItsCurve)
{
    const Tween linear(0.0, 10.0, 100ms, 200ms, Tween::Timing::linear);
    EXPECT_DOUBLE_EQ(linear.valueAt(0ms), 0.0);
    EXPECT_DOUBLE_EQ(linear.valueAt(200ms), 5.0);
    EXPECT_DOUBLE_EQ(linear.valueAt(300ms), 10.0);
    EXPECT_DOUBLE_EQ(linear.valueAt(900ms), 10.0);
    EXPECT_TRUE(linear.isRunningAt(299ms));
    EXPECT_FALSE(linear.isRunningAt(300ms));

    const Tween easeIn(0.0, 1.0, 0ms, 100ms, Tween::Timing::easeIn);
    const Tween easeOut(0.0, 1.0, 0ms, 100ms, Tween::Timing::easeOut);
    EXPECT_LT(easeIn.valueAt(50ms), 0.5);
    EXPECT_GT(easeOut.valueAt(50ms), 0.5);
}

TEST(Tween, AutoreversesForever)
{
    const Tween pulse = Tween(1.0, 0.4, 0ms, 600ms, Tween::Timing::easeInEaseOut).autoreversingForever();
    EXPECT_DOUBLE_EQ(pulse.valueAt(0ms), 1.0);
    EXPECT_NEAR(pulse.valueAt(600ms), 0.4, 1e-12);
    EXPECT_NEAR(pulse.valueAt(1200ms), 1.0, 1e-12);
    EXPECT_NEAR(pulse.valueAt(60600ms), 0.4, 1e-12);
    EXPECT_TRUE(pulse.isRunningAt(1h));
}

TEST(Tween, AConstantNeverRuns)
{
    const Tween still(3.0);
    EXPECT_DOUBLE_EQ(still.valueAt(5s), 3.0);
    EXPECT_FALSE(still.isRunningAt(0ms));
}
