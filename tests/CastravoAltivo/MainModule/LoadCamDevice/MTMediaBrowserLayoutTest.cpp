#include "MainModule/LoadCamDevice/MTMediaBrowserLayout.h"

#include <gtest/gtest.h>

using namespace MTMediaBrowserLayout;

TEST(MTMediaBrowserLayout, NineItemsMakeLinesOfFourFourAndOne)
{
    // Two days: nine clips, then none. Items 178 × 138, headers 70, in a 782-wide view.
    const Result result = layout({{70, 9}, {70, 0}}, {178, 138}, 782, {782, 300});
    const qreal lines = 3 * (138 + 5);
    ASSERT_EQ(result.gridSize, QSizeF(782, 70 + lines + 70));
    ASSERT_EQ(result.frames.size(), 1 + 9 + 1);
    // Gaps of (782 - 4 × 178) / 5 = 14.
    EXPECT_EQ(result.frames[0].rect, QRectF(14, result.gridSize.height() - 70, 782 - 28, 70));
    const qreal firstLine = result.gridSize.height() - 70 - 143;
    EXPECT_EQ(result.frames[1].rect, QRectF(14, firstLine, 178, 138));
    EXPECT_EQ(result.frames[4].rect, QRectF(3 * 178 + 4 * 14, firstLine, 178, 138));
    EXPECT_EQ(result.frames[5].rect.y(), firstLine - 143);
    EXPECT_EQ(result.frames[9].rect, QRectF(14, firstLine - 2 * 143, 178, 138));
    // The empty day takes its header only, at the bottom.
    EXPECT_EQ(result.frames[10].item, -1);
    EXPECT_EQ(result.frames[10].rect.y(), 0);
    // Flipped once: the first header at the top.
    EXPECT_EQ(result.flippedFrames()[0].rect.y(), 0);
    EXPECT_EQ(result.flippedFrames()[1].rect.y(), 70 + 5);
}

TEST(MTMediaBrowserLayout, ShortContentFillsTheVisibleAreaFromTheTop)
{
    const Result result = layout({{70, 2}}, {178, 138}, 782, {900, 500});
    EXPECT_EQ(result.gridSize, QSizeF(900, 500));
    // The gaps come from the width before the layout, the header's width from the one after.
    EXPECT_EQ(result.frames[0].rect, QRectF(14, 500 - 70, 900 - 28, 70));
    EXPECT_EQ(result.frames[2].rect.x(), 178 + 2 * 14);
    EXPECT_EQ(result.flippedFrames()[1].rect.top(), 70 + 5);
}
