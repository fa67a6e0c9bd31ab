/*
 * Drives the timeline's clip views with synthetic mouse and key events and checks three results:
 * the geometry of the view shown while trimming, the calls that reach the delegate, and the drawn
 * pixels. Each test builds a row of clips from pixel widths, so a clip's edges are the running
 * sums of those widths. Mouse points are given in that same row, and the delegate's call log is
 * compared as strings.
 */
#include "TimelineFixture.h"

#include "MainModule/Edit/Trim/Timeline/View/DragFlagView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineCursors.h"

#include <QImage>

namespace {

class ClipViewTest : public TimelineFixture {
protected:
    DeletingTimelineDelegate delegate;

    // The delegate can be given the timeline only after build() has made it. Calls logged during
    // building are dropped, so tests see just their own.
    void buildClips(const QList<int>& widths)
    {
        build(&delegate, &delegate, widths);
        delegate.timeline = timeline;
        delegate.calls.clear();
    }
};

TEST_F(ClipViewTest, ALeftTrimStopsAtTheMediaStartWithTheDisabledCursor)
{
    buildClips({100, 200});
    clip(1)->setFocus(true);
    press({105, 40});
    EXPECT_EQ(clip(1)->dragType(), 2);
    // Asks for 85 px to the left, from 105 to 20, but only 50 px are there: the left edge stops at
    // 100 - 50 = 50 while the right edge stays at 300, which gives the width 250.
    drag({20, 40});
    ASSERT_TRUE(clip(1)->clipIsTrimming());
    // 50 px of media before the clip.
    EXPECT_EQ(clip(1)->dragTrimmingView()->geometry(), QRect(50, 1, 250, 87));
    EXPECT_EQ(clip(1)->dragTrimmingView()->parentWidget(), timeline);
    drag({15, 40});
    EXPECT_EQ(timeline->cursor().pixmap().toImage(),
              TimelineCursors::sliceCursor(TimelineCursors::kDisableTrim).pixmap().toImage());
    release({15, 40});
    EXPECT_FALSE(clip(1)->clipIsTrimming());
    EXPECT_EQ(clip(1)->dragType(), 0);
    // The seeks carry the clamped edge, 50, although the mouse was at 20 and 15.
    EXPECT_EQ(delegate.calls.filter(QStringLiteral("seek")),
              (QStringList{QStringLiteral("seek 50"), QStringLiteral("seek 50")}));
    EXPECT_TRUE(delegate.calls.contains(QStringLiteral("trimEnded 2 150")));
}

TEST_F(ClipViewTest, ARightTrimSnapsOntoTheNextClipsEdge)
{
    buildClips({100, 100, 100});
    clip(0)->setFocus(true);
    // Leaves plenty of room, so the snap and not the trim limit decides where the edge stops.
    clip(0)->setMaxRigthTrimPixel(500);
    press({95, 40});
    // The mouse goes 111 px to the right, yet the edge lands on 200, where clip 1 ends and clip 2
    // begins.
    drag({206, 40});
    ASSERT_TRUE(clip(0)->clipIsTrimming());
    EXPECT_EQ(clip(0)->dragTrimmingView()->geometry(), QRect(0, 1, 200, 87));
    release({206, 40});
    EXPECT_TRUE(delegate.calls.contains(QStringLiteral("trimEnded 3 2000")));
}

TEST_F(ClipViewTest, ClicksSeekFocusAndCommandClicksGoStraightToTheDelegate)
{
    buildClips({200, 100});
    clip(0)->setFocus(true);
    press({104, 40});
    release({104, 40});
    press({2, 40});
    release({2, 40});
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("seek 100")});

    delegate.calls.clear();
    press({250, 40});
    release({250, 40});
    // A plain click on an unfocused clip first changes the focus and then the focus view.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("focus 1 1"), QStringLiteral("setFocusView 1")}));

    delegate.calls.clear();
    // Checked before the release: with a modifier the delegate hears of the click on the press,
    // and no focus or seek call comes with it.
    press({50, 40}, Qt::ControlModifier);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("setFocusView 0")});
    release({50, 40});
    press({250, 40}, Qt::ShiftModifier);
    release({250, 40});
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("setFocusView 0"), QStringLiteral("setFocusView 1")}));
}

TEST_F(ClipViewTest, DrawsTheFlatGroundOrTheFocusedSliceAndItsTitle)
{
    buildClips({200, 16, 100});
    EXPECT_EQ(clip(2)->segmentName(), QStringLiteral("Segment 3"));
    const QImage plain = clip(0)->grab().toImage();
    EXPECT_EQ(plain.pixelColor(0, 60), QColor(45, 42, 42));
    EXPECT_EQ(plain.pixelColor(100, 60), QColor(51, 49, 49));
    // True as soon as one pixel is lighter than 120. The ground colours lie near 50, so only drawn
    // text can pass.
    auto lightIn = [](const QImage& image, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y).lightness() > 120) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(lightIn(plain, QRect(8, 8, 60, 16))) << "the title";
    EXPECT_FALSE(lightIn(clip(1)->grab().toImage(), QRect(1, 1, 14, 30))) << "16 px: no title";

    clip(0)->setFocus(true);
    const QImage focused = clip(0)->grab().toImage();
    EXPECT_GT(focused.pixelColor(1, 60).saturation(), 100) << "the slice's border in the accent colour";
    EXPECT_NE(focused.pixelColor(100, 60), QColor(51, 49, 49));
}

TEST_F(ClipViewTest, DeleteOnAClipViewGoesToTheDelegate)
{
    buildClips({100});
    clip(0)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(clip(0), Qt::Key_Delete);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("deleteFocusClips")});
    // The host must not see the key too, or one press could act twice.
    EXPECT_TRUE(host->keys.isEmpty());
}

} // namespace
