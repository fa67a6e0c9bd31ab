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
