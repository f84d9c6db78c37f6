#include "os/linux/AtspiCaretLocator.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

struct ExtentsCase {
    const char* name;
    qint64 x, y, width, height;
    std::optional<QRect> rect;
};

class ScreenRect : public ::testing::TestWithParam<ExtentsCase> { };

// Extents come from another program: a window that is closing answered
// x -1096851968 with width -1096851936, which overflowed QRect's corner.
TEST_P(ScreenRect, TakesOnlyExtentsThatMakeARectangle)
{
    const ExtentsCase& c = GetParam();
    EXPECT_EQ(AtspiCaretLocator::screenRect(c.x, c.y, c.width, c.height), c.rect);
}

constexpr qint64 kIntMax = std::numeric_limits<int>::max();

INSTANTIATE_TEST_SUITE_P(Extents, ScreenRect,
                         ::testing::Values(ExtentsCase{"Caret", 120, 340, 1, 18, QRect(120, 340, 1, 18)},
                                           ExtentsCase{"EmptyAtAnotherScreen", -1920, 0, 0, 0, QRect(-1920, 0, 0, 0)},
                                           ExtentsCase{"NegativeWidth", -1096851968, 10, -1096851936, 18, std::nullopt},
                                           ExtentsCase{"NegativeHeight", 10, 10, 1, -5, std::nullopt},
                                           ExtentsCase{"PastTheRightEnd", kIntMax - 5, 0, 10, 18, std::nullopt},
                                           ExtentsCase{"PastTheBottom", 0, kIntMax, 1, 1, std::nullopt},
                                           ExtentsCase{"LowestOrigin", std::numeric_limits<int>::min(), 0, 0, 18,
                                                       std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
