#include "Foundation/CocoaControl/Cell/CustomSliderCell.h"
#include "Foundation/CocoaControl/Cell/QVCustomSliderCell.h"

#include <gtest/gtest.h>

namespace {

using Pieces = SliderCell::Pieces;

// A horizontal slider 200 × 15 as the style lays it out: groove (0, 4, 200, 7), handle 15 wide.
SliderGeometry horizontal(qreal knobX, bool ticks = false, bool enabled = true)
{
    SliderGeometry g;
    g.bounds = QRectF(0, 0, 200, 15);
    g.cellSize = QSizeF(200, 15);
    g.track = QRectF(0, 4, 200, 7);
    g.knob = QRectF(knobX, 0, 15, 15);
    g.hasTickMarks = ticks;
    g.enabled = enabled;
    return g;
}

const QVCustomSliderCell::Sizes kSizes{{12, 3}, {12, 3}, {12, 12}, {12, 12}};

TEST(QVCustomSliderCell, TrackFillAndKnobOfAHorizontalSlider)
{
    EXPECT_TRUE(QVCustomSliderCell::isOsGreaterthanOrEqualOSX12());
    const SliderGeometry g = horizontal(0);
    // e = (15 − 12) / 2 truncated = 1; centred at the image's height: y = 6; caps of 5.
    EXPECT_EQ(QVCustomSliderCell::trackPieces(g, kSizes), (Pieces{{QRectF(0, 0, 5, 3), QRectF(1, 6, 5, 3)},
                                                                  {QRectF(5, 0, 1, 3), QRectF(6, 6, 188, 3)},
                                                                  {QRectF(6, 0, 6, 3), QRectF(194, 6, 5, 3)}}));
    // At the minimum the fill runs to the knob's centre: 6.5 wide, under half a knob.
    const QRectF knob = QVCustomSliderCell::knobRectFlipped(g, true);
    EXPECT_EQ(QVCustomSliderCell::fillPieces(g, knob, kSizes),
              (Pieces{{QRectF(0, 0, 5, 3), QRectF(1, 6, 5, 3)}, {QRectF(5, 0, 1, 3), QRectF(6, 6, 1.5, 3)}}));
    EXPECT_EQ(QVCustomSliderCell::knobImageRect(g, knob, kSizes), QRectF(2, 1, 12, 12));
    // At the maximum.
    const SliderGeometry end = horizontal(185);
    const auto fill = QVCustomSliderCell::fillPieces(end, end.knob, kSizes);
    ASSERT_EQ(fill.size(), 2);
    EXPECT_EQ(fill[1].second.right(), 192.5);
    EXPECT_EQ(QVCustomSliderCell::knobImageRect(end, end.knob, kSizes).x(), 187);
    // A knob left of the track's start fills nothing.
    EXPECT_TRUE(QVCustomSliderCell::fillPieces(horizontal(-10), horizontal(-10).knob, kSizes).isEmpty());
}

TEST(QVCustomSliderCell, TickMarksAndDisabledDrawNoFill)
{
    const SliderGeometry ticks = horizontal(50, true);
    EXPECT_EQ(QVCustomSliderCell::knobRectFlipped(ticks, true), QRectF(50, 2, 15, 17));
    EXPECT_EQ(QVCustomSliderCell::knobRectFlipped(ticks, false), QRectF(50, -2, 15, 17));
    EXPECT_EQ(QVCustomSliderCell::knobRectFlipped(horizontal(50), true), QRectF(50, 0, 15, 15));
    EXPECT_TRUE(QVCustomSliderCell::fillPieces(ticks, ticks.knob, kSizes).isEmpty());
    const SliderGeometry disabled = horizontal(50, false, false);
    EXPECT_TRUE(QVCustomSliderCell::fillPieces(disabled, disabled.knob, kSizes).isEmpty());
    EXPECT_EQ(QVCustomSliderCell::trackPieces(disabled, kSizes),
              QVCustomSliderCell::trackPieces(horizontal(50), kSizes));
}

TEST(QVCustomSliderCell, VerticalSliderStopsHalfAKnobShort)
{
    SliderGeometry g;
    g.orientation = Qt::Vertical;
    g.bounds = QRectF(0, 0, 15, 100);
    g.cellSize = QSizeF(15, 100);
    g.track = QRectF(4, 0, 7, 100);
    g.knob = QRectF(0, 40, 15, 15);
    const auto track = QVCustomSliderCell::trackPieces(g, {{3, 12}, {3, 12}, {12, 12}, {12, 12}});
    // Across: centred at the image's width (x = 4 + 2); along: 6 in from each end, caps of 5.
    EXPECT_EQ(track[0].second, QRectF(6, 6, 3, 5));
    EXPECT_EQ(track[1].second, QRectF(6, 11, 3, 78));
    EXPECT_EQ(track[2].second, QRectF(6, 89, 3, 5));
    const auto fill = QVCustomSliderCell::fillPieces(g, g.knob, {{3, 12}, {3, 12}, {12, 12}, {12, 12}});
    ASSERT_EQ(fill.size(), 2);
    EXPECT_EQ(fill[0].second, QRectF(6, 89, 3, 5));  // end cap at the bottom
    EXPECT_EQ(fill[1].second, QRectF(6, 47, 3, 42)); // body up to the knob image's centre (41 + 6)
}

TEST(CustomSliderCell, KnobBarAndFill)
{
    SliderGeometry g = horizontal(0);
    g.bounds = QRectF(0, 0, 200, 15);
    g.minimum = 0;
    g.maximum = 100;
    const struct {
        double value, minimum, maximum;
        qreal x;
    } rows[] = {
        {0, 0, 100, 0},   {50, 0, 100, 94}, {100, 0, 100, 188}, // the control width less 12
        {15, 10, 20, 94}, {5, 5, 5, 0},                         // empty range: the start
        {7, 10, 2, 0},                                          // reversed range: the start
    };
    for (const auto& row : rows) {
        g.value = row.value;
        g.minimum = row.minimum;
        g.maximum = row.maximum;
        const QRectF knob = CustomSliderCell::knobRectFor(g);
        EXPECT_EQ(knob, QRectF(row.x, 2.5, 10, 10)) << row.value;
        EXPECT_EQ(CustomSliderCell::fillRect(g.bounds, knob, Qt::Horizontal).width(), row.x);
    }
    // Lower than 21: centred as if 21 high.
    EXPECT_EQ(CustomSliderCell::barRect(QRectF(0, 0, 200, 15)), QRectF(0, 9.5, 200, 2));
    EXPECT_EQ(CustomSliderCell::barRect(QRectF(0, 0, 200, 31)), QRectF(0, 14.5, 200, 2));
    EXPECT_EQ(CustomSliderCell::fillRect(QRectF(0, 0, 15, 100), QRectF(2, 40, 10, 10), Qt::Vertical),
              QRectF(0, 49, 15, 40));
}

} // namespace
