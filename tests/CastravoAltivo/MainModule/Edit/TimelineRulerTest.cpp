/*
 * Checks the arithmetic that ties a zoom value to a time scale. A ruler built from a zoom yields a
 * time unit and its width in pixels, the conversions between time and pixels follow from that
 * pair, and a static search goes the other way, from a length and a width to the zoom that fits.
 */
#include "MainModule/Edit/Trim/Timeline/Model/TimelineRuler.h"

#include <gtest/gtest.h>

namespace {

struct UnitCase {
    double zoom;
    int64_t timeUnit;
    double rulerUnit;
};

TEST(TimelineRuler, bandsGiveUnitsAndPixelsPerUnit)
{
    // An upper bound still belongs to its band: 120 gives 200 ms at 30 px, while 120.5 is already
    // in the 1000 ms band at 149.5 px. Past 780 both values are 0.
    const UnitCase cases[] = {{0, 200, 150},    {30, 200, 120},    {120, 200, 30},    {120.5, 1000, 149.5},
                              {240, 1000, 30},  {304, 5000, 86},   {360, 5000, 30},   {360.5, 30000, 179.5},
                              {510, 30000, 30}, {630, 150000, 30}, {780, 900000, 30}, {780.1, 0, 0}};
    for (const UnitCase& c : cases) {
        const TimelineRuler ruler(c.zoom);
        EXPECT_EQ(ruler.timeUnit(), c.timeUnit) << c.zoom;
        EXPECT_DOUBLE_EQ(ruler.rulerUnit(), c.rulerUnit) << c.zoom;
    }
}

TEST(TimelineRuler, conversionsRoundAsTheirOwnRulesSay)
{
    const TimelineRuler start(304);
    EXPECT_EQ(start.timeToPixel(5000), 86);
    // 40 ms is 40 * 86 / 5000 = 0.69 px, and 1 px is 5000 / 86 = 58.1 ms.
    EXPECT_EQ(start.timeToPixel(40), 1);
    EXPECT_EQ(start.pixelToTime(1), 58);
    EXPECT_EQ(start.pixelToTime(-1), -58);

    // Zoom 0 is 0.75 px per ms: 2 ms is 1.5 px, 6 ms 4.5 px.
    const TimelineRuler detailed(0);
    EXPECT_EQ(detailed.timeToPixel(2), 2); // 1.5 to even
    EXPECT_EQ(detailed.timeToPixel(6), 4); // 4.5 to even
    EXPECT_EQ(detailed.timeToPixel(-2), -2);
    // Zoom 70 is 80 px per 200 ms: 1 px is 2.5 ms.
    const TimelineRuler seventy(70);
    EXPECT_EQ(seventy.pixelToTime(1), 3); // 2.5 away from zero
    EXPECT_EQ(seventy.pixelToTime(-1), -3);
    EXPECT_EQ(seventy.pixelToTime(3), 8); // 7.5 away from zero

    const TimelineRuler past(780.1);
    EXPECT_EQ(past.timeToPixel(1000), 0);
    EXPECT_EQ(past.pixelToTime(10), 0);
}

TEST(TimelineRuler, findZoomFillsTheWidth)
{
    struct Case {
        int64_t ms;
        int32_t pixels;
        double zoom;
    };
    // 60000 ms over 600 px makes 5000 ms 50 px wide, which is zoom 240 + (150 - 50) = 340. For 100
    // ms, 200 ms would have to be 1200 px wide, and for six hours 900000 ms just 25 px; no band
    // offers either, hence -1.
    const Case cases[] = {{60000, 600, 340},          {1000, 600, 30}, {100, 600, -1},
                          {6 * 3600 * 1000, 600, -1}, {0, 600, -1},    {-5, 600, -1}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TimelineRuler::findZoomWithTime(c.ms, c.pixels), c.zoom) << c.ms;
    }
    TimelineRuler ruler(TimelineRuler::findZoomWithTime(60000, 600));
    EXPECT_EQ(ruler.timeToPixel(60000), 600);
}

} // namespace
