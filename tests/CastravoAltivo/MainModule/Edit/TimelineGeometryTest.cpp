/*
 * Checks the arithmetic behind the timeline: dragging and snapping clips, finding where they would
 * be inserted, auto-scrolling, trimming, and placing the ruler's ticks, labels and knob. The
 * functions take plain numbers and rectangles and return values, so no view or delegate is created
 * and the tests share no state. The larger tests walk a table of cases and add the case to the
 * failure message; as they use EXPECT, a failed case does not stop the ones after it.
 */
#include "MainModule/Edit/Trim/Timeline/Model/TimelineRuler.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipViewGeometry.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierGeometry.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineViewGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace TimelineViewGeometry;

TEST(TimelineViewGeometry, reduceToStepTruncatesAndNeverDividesByZero)
{
    EXPECT_DOUBLE_EQ(reduceToStep(17.8, 5), 15);
    // -7.2 / 5 is -1.44, cut to -1 and so to -5; rounding down would give -10.
    EXPECT_DOUBLE_EQ(reduceToStep(-7.2, 5), -5);
    EXPECT_DOUBLE_EQ(reduceToStep(17.8, 0), 17.8);
}

TEST(TimelineViewGeometry, mainTrackFlagsArePackedIntoOneBlock)
{
    // Two main-track clips 100 px apart, and a flag of another track between them that keeps its place.
    const QList<DragFlag> flags{{0, 50, true}, {70, 20, false}, {150, 50, true}, {300, 40, true}};
    // The block starts at the first main-track flag and adds up widths: 0, then 0 + 50, then 50 +
    // 50. Results keep the order of the input, so the other track's 70 stays second.
    EXPECT_EQ(packedFlagOrigins(flags), (QList<double>{0, 70, 50, 100}));
}

TEST(TimelineViewGeometry, moveSnapsWithAStepOfFiveWithinTenPixels)
{
    // A 50 px flag starting at 0, one other clip from 200 to 300; the press at 12 quantizes to 10.
    const QList<DragFlag> flags{{0, 50, true}};
    const QList<QRectF> clips{QRectF(200, 0, 100, 87)};
    struct Case {
        const char* what;
        double pointer;
        double expected;
    };
    // Both numbers are pointer positions: the quantized press at 10 plus the flag's travel. In the
    // first case the left edge reaches 195, 5 px short of 200, so the travel becomes 200 and the
    // pointer 210. In the third it reaches 305 and is put at 301, which gives 311. In the last,
    // 87.4 is cut to 85.
    const Case cases[] = {
        {"left edge onto the clip's left edge", 10 + 195, 210},
        {"right edge onto the clip's left edge", 10 + 152, 160},
        {"left edge 1 px after the clip's right edge", 10 + 305, 311},
        {"right edge 1 px after the clip's right edge", 10 + 245, 261},
        {"no edge near: the pointer on the step", 10 + 77.4, 85},
    };
    for (const Case& c : cases) {
        // The 0 is the least travel allowed, as the flag already starts at 0; the 5 is the step.
        const DragPoints points = sortCurrentDraggingPoint({12, c.pointer}, 0, 5, flags, clips);
        EXPECT_DOUBLE_EQ(points.mouseDownX, 10) << c.what;
        EXPECT_DOUBLE_EQ(points.currentX, c.expected) << c.what;
    }
    // Without a step nothing is quantized, and the snap distance is still 10.
    EXPECT_DOUBLE_EQ(sortCurrentDraggingPoint({12.5, 12.5 + 77.4}, 0, 0, flags, clips).currentX, 12.5 + 77.4);
    // The left edge would reach 191, 9 px from the clip at 200, so it snaps.
    EXPECT_DOUBLE_EQ(sortCurrentDraggingPoint({12, 12 + 191}, 0, 0, flags, clips).currentX, 12 + 200);
}

TEST(TimelineViewGeometry, noFlagPassesZeroAndTheMainBlockStopsAtTheTrackEnd)
{
    // The leftmost flag at 30: the pointer may not go more than 30 px left of the press.
    EXPECT_DOUBLE_EQ(sortCurrentDraggingPoint({100, 20}, -30, 0, {{30, 50, true}}, {}).currentX, 70);

    const QList<DragFlag> flags{{100, 50, true}, {150, 50, true}};
    // The packed block starts at 100, so -100 brings it to 0. To the right it is the block's left
    // edge that stops at the track end: 100 + 300 = 400.
    EXPECT_EQ(flagsOffset(-300, flags, 400), -100);
    EXPECT_EQ(flagsOffset(1000, flags, 400), 300);
    EXPECT_EQ(flagsOffset(40, flags, 400), 40);
}

TEST(TimelineViewGeometry, insertionPointOpensAGapWhereTheBlockWouldLand)
{
    const QList<QRectF> threeClips{QRectF(0, 0, 100, 87), QRectF(100, 0, 100, 87), QRectF(200, 0, 100, 87)};
    struct Case {
        const char* what;
        QList<QRectF> flags;
        QList<QRectF> clips;
        // In order: where the block's left edge lands, the index of the first clip to shift right,
        // and by how much. Index -1 with shift 0 means no clip shifts.
        Insertion expected;
    };
    // The block's left edge decides: 120 is in the left half of the clip from 100 to 200, so the
    // block lands at 100, while 170 is in the right half and lands at 200. A block from 150 to 230
    // that starts in free space stays there, and the clip at 200 shifts only by the 30 px overlap.
    // In the next case the block goes to 100 and ends at 150, just where the follower starts.
    const Case cases[] = {
        {"left half: before the clip", {QRectF(120, 0, 50, 87)}, threeClips, {100, 1, 50}},
        {"right half: after the clip", {QRectF(170, 0, 50, 87)}, threeClips, {200, 2, 50}},
        {"block of two flags", {QRectF(130, 0, 30, 87), QRectF(160, 0, 20, 87)}, threeClips, {100, 1, 50}},
        {"starts inside a clip after a gap",
         {QRectF(150, 0, 80, 87)},
         {QRectF(0, 0, 100, 87), QRectF(200, 0, 100, 87)},
         {150, 1, 30}},
        {"follower starts at the block's end: no gap",
         {QRectF(60, 0, 50, 87)},
         {QRectF(0, 0, 100, 87), QRectF(150, 0, 100, 87)},
         {100, -1, 0}},
        {"past every clip", {QRectF(400, 0, 50, 87)}, threeClips, {400, -1, 0}},
    };
    for (const Case& c : cases) {
        const Insertion insertion = insertionPoint(c.flags, c.clips);
        EXPECT_EQ(insertion.left, c.expected.left) << c.what;
        EXPECT_EQ(insertion.insertIndex, c.expected.insertIndex) << c.what;
        EXPECT_EQ(insertion.shift, c.expected.shift) << c.what;
    }
}

TEST(TimelineViewGeometry, autoScrollZones)
{
    // An 800 × 600 window, the scroll view at x 20 with its parent's origin at y 100, 700 × 200 visible.
    const QSizeF window(800, 600);
    const QPointF parentOrigin(0, 100);
    const QRectF frame(20, 100, 700, 200);
    const QSizeF view(1400, 300);
    struct Case {
        const char* what;
        QPointF pointer;
        QRectF visible;
        // 0 is left, 1 right, 2 up, 3 down and -1 no scrolling.
        int direction;
        int speed;
    };
    // Here y grows upwards, so 280 is in the top zone and 120 in the bottom one. A zone counts
    // only while there is more to show: from x 700 the visible 700 px already reach the view's
    // width of 1400. A visible width of 700 gives a speed of 35, one twentieth; 300 would give 15
    // and is raised to 30.
    const Case cases[] = {
        {"left zone scrolled fully left", {10, 200}, QRectF(0, 0, 700, 200), -1, 0},
        {"left zone", {10, 200}, QRectF(10, 0, 700, 200), 0, 35},
        {"right zone", {700, 200}, QRectF(0, 0, 700, 200), 1, 35},
        {"right zone at the end", {700, 200}, QRectF(700, 0, 700, 200), -1, 0},
        {"top zone", {400, 280}, QRectF(0, 0, 700, 200), 2, 15},
        {"bottom zone", {400, 120}, QRectF(0, 50, 700, 200), 3, 15},
        {"top overrides right", {700, 280}, QRectF(0, 0, 700, 200), 2, 15},
        {"the middle", {400, 200}, QRectF(10, 50, 700, 200), -1, 0},
        {"narrow view keeps the least speed", {10, 200}, QRectF(10, 0, 300, 200), 0, 30},
    };
    for (const Case& c : cases) {
        const AutoScroll scroll = autoScrollZone(c.pointer, window, parentOrigin, c.visible, frame, view);
        EXPECT_EQ(scroll.direction, c.direction) << c.what;
        EXPECT_EQ(scroll.speed, c.speed) << c.what;
    }
}

TEST(ClipViewGeometry, trimZonesAppearAboveTwentyPixels)
{
    using namespace ClipViewGeometry;
    EXPECT_TRUE(acceptLeftTrimArea({20, 87}).isEmpty());
    EXPECT_TRUE(acceptRightTrimArea({20, 87}).isEmpty());
    // Without trim zones the whole clip is for moving, right up to its edges.
    EXPECT_EQ(dragTypeAt({2, 40}, {20, 87}), DragTypeMove);
    EXPECT_EQ(acceptLeftTrimArea({21, 87}), QRectF(0, 0, 10, 87));
    EXPECT_EQ(acceptRightTrimArea({21, 87}), QRectF(11, 0, 10, 87));
    EXPECT_EQ(dragTypeAt({2, 40}, {21, 87}), DragTypeLeftTrim);
    // The zones cover 0 to 10 and 11 to 21, which leaves one pixel for moving. A pointer at 25 is
    // outside the clip and drags nothing.
    EXPECT_EQ(dragTypeAt({10.5, 40}, {21, 87}), DragTypeMove);
    EXPECT_EQ(dragTypeAt({15, 40}, {21, 87}), DragTypeRightTrim);
    EXPECT_EQ(dragTypeAt({25, 40}, {21, 87}), DragTypeNone);
}

TEST(ClipViewGeometry, trimDistanceStopsAtTheMediaAndTheShortestClip)
{
    using namespace ClipViewGeometry;
    // A clip from 100 to 300 with 50 px of media before it and 30 px after, 2 px the shortest clip.
    const QRectF frame(100, 0, 200, 87);
    struct Case {
        int dragType;
        double pointer;
        int distance;
        bool limited;
    };
    // A pointer at 299 asks for 199 px, but 2 of the 200 px must remain, so the trim stops at 198
    // and is marked limited. 280.7 is 19.3 px left of the right edge and gives -20, so the
    // fraction is rounded down, not towards zero.
    const Case cases[] = {
        {DragTypeLeftTrim, 20, -50, true},      {DragTypeLeftTrim, 150, 50, false},
        {DragTypeLeftTrim, 299, 198, true},     {DragTypeRightTrim, 350, 30, true},
        {DragTypeRightTrim, 280.7, -20, false}, {DragTypeRightTrim, 101, -198, true},
        {DragTypeMove, 150, 0, false},
    };
    for (const Case& c : cases) {
        const TrimDistance d = leftOrRightTrimDistance(c.dragType, c.pointer, frame, 2, -50, 30);
        EXPECT_EQ(d.distance, c.distance) << c.dragType << " at " << c.pointer;
        EXPECT_EQ(d.limited, c.limited) << c.dragType << " at " << c.pointer;
    }
    // Only the trimmed edge moves: a right trim keeps x at 100, a left trim keeps the right edge
    // at 300.
    EXPECT_EQ(leftOrRightTrimRect(DragTypeRightTrim, frame, 30), QRectF(100, 0, 230, 87));
    EXPECT_EQ(leftOrRightTrimRect(DragTypeLeftTrim, frame, -50), QRectF(50, 0, 250, 87));
    EXPECT_TRUE(leftOrRightTrimRect(DragTypeMove, frame, 10).isNull());
}

TEST(ClipViewGeometry, trimmedEdgeSnapsToOtherClipsThenItsOwnRightEdge)
{
    using namespace ClipViewGeometry;
    const QList<QRectF> frames{QRectF(100, 0, 200, 87), QRectF(400, 0, 100, 26)};
    struct Case {
        double pointer;
        TrimSnap::Kind kind;
        double x;
    };
    // The clip being trimmed is frame 0. Exactly 10 px is near enough for another clip's edge, as
    // 510 goes to 500, but not for the clip's own right edge, where 291 snaps and 290 does not.
    // Its own left edge is no target, so 105 stays free.
    const Case cases[] = {{395, TrimSnap::OtherClip, 400},
                          {510, TrimSnap::OtherClip, 500},
                          {291, TrimSnap::OwnRightEdge, 300},
                          {290, TrimSnap::Free, 290},
                          {105, TrimSnap::Free, 105}};
    for (const Case& c : cases) {
        const TrimSnap snap = trimSnap(c.pointer, frames, 0, kSnapDistance);
        EXPECT_EQ(snap.kind, c.kind) << c.pointer;
        EXPECT_DOUBLE_EQ(snap.x, c.x) << c.pointer;
    }
}

TEST(ScaleAndVernierGeometry, labelsAtTheStartZoomsAndBeyondAnHour)
{
    using namespace ScaleAndVernierGeometry;
    struct Case {
        double zoom;
        int64_t ms;
        const char* text;
    };
    // At zoom 30 the last field counts frames of 40 ms: 1200 ms is one second and 200 / 40 = 5
    // frames. At zoom 150 the half second of 2500 ms is dropped instead. 3723000 ms is 3600 + 120
    // + 3 seconds.
    const Case cases[] = {
        {30, 0, "00:00:00:00"},      {30, 400, "00:00:00:10"},      {30, 800, "00:00:00:20"},
        {30, 1200, "00:00:01:05"},   {30, 2000, "00:00:02:00"},     {150, 2500, "00:00:02:00"},
        {304, 10000, "00:00:10:00"}, {304, 3600000, "01:00:00:00"}, {700, 3723000, "01:02:03:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labelText(c.ms, c.zoom), QString::fromLatin1(c.text)) << c.zoom << " " << c.ms;
    }
    // A negative time has no label.
    EXPECT_EQ(convertTimeToHMS(-1000), QString());
}

TEST(ScaleAndVernierGeometry, labelDensityFollowsTheUnitsWidth)
{
    using namespace ScaleAndVernierGeometry;
    struct Case {
        double zoom;
        QList<int> labelled; // of ticks 0 to 7
    };
    // The width alone does not decide: 130 px at zoom 20 labels every tick, yet 140 px at zoom 400
    // only every second one, because the limit also depends on the band's span.
    const Case cases[] = {
        {30, {0, 2, 4, 6}},                // 120 px a unit
        {150, {0, 2, 4, 6}},               // 120 px
        {304, {0, 2, 4, 6}},               // 86 px
        {90, {0, 4}},                      // 60 px
        {0, {0, 1, 2, 3, 4, 5, 6, 7}},     // 150 px
        {40, {0, 2, 4, 6}},                // 110 px
        {20, {0, 1, 2, 3, 4, 5, 6, 7}},    // 130 px
        {120.4, {0, 1, 2, 3, 4, 5, 6, 7}}, // a fractional zoom takes the ruler's band
        {400, {0, 2, 4, 6}},               // 140 px in a band of span 150
        {395, {0, 1, 2, 3, 4, 5, 6, 7}},   // 145 px
    };
    for (const Case& c : cases) {
        const TimelineRuler ruler(c.zoom);
        QList<int> labelled;
        for (int i = 0; i < 8; ++i) {
            // The width comes from the ruler and the span from the zoom, so both have to pick the
            // same band.
            if (tickGetsLabel(ruler.rulerUnit(), labelSpan(c.zoom), i)) {
                labelled.append(i);
            }
        }
        EXPECT_EQ(labelled, c.labelled) << c.zoom;
    }
    // Widths just outside the accepted range give no label, not even at tick 0.
    EXPECT_FALSE(tickGetsLabel(29, 120, 0));
    EXPECT_FALSE(tickGetsLabel(151, 120, 0));
    // A zoom outside the ruler's bands has span 0.
    EXPECT_EQ(labelSpan(780.5), 0);
    EXPECT_EQ(labelSpan(-1), 0);
}

TEST(ScaleAndVernierGeometry, ticksMarksAndKnob)
{
    using namespace ScaleAndVernierGeometry;
    const TimelineRuler ruler(304);
    const TimeRange range = drawnTimes(ruler, QRectF(0, 0, 172, 20));
    EXPECT_EQ(range.first, 0);
    // One unit is 86 px or 5000 ms, so 172 px are 10000 ms. The range ends 2 px later: 174 × 5000
    // / 86 is 10116 after truncation.
    EXPECT_EQ(range.last, 10116);
    EXPECT_EQ(tickTimes(range, ruler.timeUnit()), (QList<int64_t>{0, 5000, 10000}));
    // The first tick is the multiple at or before the start, 400 for 450, so a unit that begins
    // left of the drawn area is still included.
    EXPECT_EQ(tickTimes({450, 1650}, 200), (QList<int64_t>{400, 600, 800, 1000, 1200, 1400, 1600}));
    // A unit of 0 gives no ticks, as stepping by it would never reach the end.
    EXPECT_TRUE(tickTimes({0, 1000}, 0).isEmpty());
    // A fifth of 86 is 17.2; 117.2 is rounded to 117 and moved half a pixel to 117.5. The fourth
    // mark, at 168.8, becomes 169.5 in the same way.
    EXPECT_FLOAT_EQ(minorMarkX(100, 1, 86), 117.5f);
    EXPECT_FLOAT_EQ(minorMarkX(100, 4, 86), 169.5f);

    EXPECT_EQ(leftOrRightMargin(11), 5);
    EXPECT_EQ(leftOrRightMargin(12), 5);
    // The knob is centred on the position plus the margin: 100 + 5 - 11 / 2 = 99.5.
    const double left = knobLeft(100, 11, 5);
    EXPECT_DOUBLE_EQ(left, 99.5);
    // Points exactly on the knob's edges count as hits, from 99.5 to 110.5 across and from 0 to 14
    // down; anything past them misses.
    EXPECT_TRUE(knobHit({99.5, 0}, left, {11, 14}));
    EXPECT_TRUE(knobHit({110.5, 14}, left, {11, 14}));
    EXPECT_FALSE(knobHit({110.6, 5}, left, {11, 14}));
    EXPECT_FALSE(knobHit({105, 14.5}, left, {11, 14}));
}

} // namespace
