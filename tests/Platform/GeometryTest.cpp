#include "Platform/Geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, FlipsBetweenBottomLeftAndTopLeft)
{
    // A 20-high rectangle 10 above the bottom of a 100-high view starts 70 below its top.
    const QRectF unflipped(5, 10, 30, 20);
    EXPECT_EQ(Geometry::flipped(unflipped, 100), QRectF(5, 70, 30, 20));
    EXPECT_EQ(Geometry::flipped(Geometry::flipped(unflipped, 100), 100), unflipped);
    EXPECT_EQ(Geometry::flipped(QPointF(88, 5), 30), QPointF(88, 25));
    EXPECT_EQ(Geometry::flipped(QPointF(0, 0), 30), QPointF(0, 30));
}

TEST(Geometry, KeptInsideMovesOnlyAsFarAsNeeded)
{
    const QRect area(0, 30, 1600, 970); // a panel above
    const struct {
        QRect frame;
        QPoint expected;
    } cases[] = {
        {{100, 200, 574, 500}, {100, 200}},   // inside: unchanged
        {{-40, 200, 574, 500}, {0, 200}},     // off the left
        {{1300, 200, 574, 500}, {1026, 200}}, // off the right: its right edge on the area's
        {{100, 10, 574, 500}, {100, 30}},     // under the panel
        {{100, 700, 574, 500}, {100, 500}},   // off the bottom
        {{-10, 900, 574, 500}, {0, 500}},     // a corner
        {{50, 50, 2000, 500}, {0, 50}},       // wider than the area: its left edge in it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Geometry::keptInside(c.frame, area), c.expected) << c.frame.x() << "," << c.frame.y();
    }
    EXPECT_EQ(Geometry::keptInside(QRect(-5, -5, 10, 10), QRect()), QPoint(-5, -5));
}
