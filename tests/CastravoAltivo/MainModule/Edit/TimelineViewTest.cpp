/*
 * Exercises the timeline view without its controller: mouse, key and scroll events go in, and the
 * delegate's call list, the views' geometry and grabbed images show what came of them. Tests on
 * the fixture lay clips side by side from a list of widths, so a point in the view's own
 * coordinates maps straight to a clip. The two scrolling tests build their own scroll area, since
 * the outcome there depends on which part of the view is visible.
 */
#include "TimelineFixture.h"

#include "MainModule/Edit/Trim/Timeline/View/DragFlagView.h"
#include "MainModule/Edit/Trim/Timeline/View/MarkDstView.h"
#include "MainModule/Edit/Trim/Timeline/View/SeekTimePositionView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineCursors.h"

#include "support/TestWait.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// QRect's bottom() and right() are the last row and column inside it, hence the <=. The match is
// exact, so a blended edge pixel does not count, and the area has to lie within the image.
bool hasWhiteIn(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == Qt::white) {
                return true;
            }
        }
    }
    return false;
}

QList<bool> focuses(const TimelineView& timeline)
{
    QList<bool> out;
    for (const ClipView* clip : timeline.arrClipViews()) {
        out << clip->focus();
    }
    return out;
}

// Pixmap cursors share one shape, BitmapCursor, so their pictures have to be compared. The shape
// test comes first and rules out built-in cursors such as the arrow.
bool sameCursor(const QCursor& shown, const QString& slice)
{
    return shown.shape() == Qt::BitmapCursor &&
           shown.pixmap().toImage() == TimelineCursors::sliceCursor(slice).pixmap().toImage();
}

class TimelineViewTest : public TimelineFixture {
protected:
    RecordingTimelineDelegate delegate;

    void buildClips(const QList<int>& widths)
    {
        build(&delegate, &delegate, widths);
        // The recorder can get its view pointer only now that build() has run.
        delegate.timeline = timeline;
    }
};

TEST_F(TimelineViewTest, NinePixelsIsAClickAndTenDrawTheBandWhoseFocusFollowsEachDrag)
{
    buildClips({100, 100, 100, 100});
    // The clips end at x 400, so 600 is empty track: the press clears the focus and may become a
    // band. Moving by 9 px on both axes is still too little for that.
    press({600, 40});
    EXPECT_EQ(delegate.calls,
              (QStringList{QStringLiteral("resetAllFocusClipViews"), QStringLiteral("focusChangedToTimelineView")}));
    delegate.calls.clear();
    drag({609, 49});
    EXPECT_TRUE(timeline->draggingRect().isNull());
    EXPECT_TRUE(delegate.calls.isEmpty());
    release({609, 49});
    EXPECT_TRUE(timeline->draggingRect().isNull());

    press({590, 40});
    // The band spans x 350 to 590 and touches just the fourth clip, at 300 to 400. Stretched to
    // 150 further down, it meets the second and third as well.
    drag({350, 110});
    // Bottom-left coordinates: from y 120 - 110 to 120 - 40.
    EXPECT_EQ(timeline->draggingRect(), QRectF(350, 10, 240, 70));
    EXPECT_EQ(focuses(*timeline), (QList<bool>{false, false, false, true}));
    // Column 350 is the band's left edge, and rows 90 to 109 lie below the track's last row, 87,
    // so clip content cannot pass for the line. Twenty rows are sampled because a dashed line has
    // gaps.
    const QImage band = timeline->grab().toImage();
    EXPECT_TRUE(hasWhiteIn(band, QRect(350, 90, 1, 20))) << "the dashed edge below the track";
    EXPECT_FALSE(hasWhiteIn(band, QRect(300, 90, 40, 20)));

    drag({150, 110});
    EXPECT_EQ(focuses(*timeline), (QList<bool>{false, true, true, true}));
    release({150, 110});
    EXPECT_TRUE(timeline->draggingRect().isNull());
    EXPECT_FALSE(hasWhiteIn(timeline->grab().toImage(), QRect(150, 90, 1, 20)));
}

TEST_F(TimelineViewTest, ADoubleClickEndsThePress)
{
    buildClips({100, 100});
    clip(0)->setFocus(true);
    // The drag that follows covers 100 px and starts on a focused clip, which would otherwise be a
    // move; no move and no flag means the double click has ended the press.
    QTest::mouseDClick(timeline, Qt::LeftButton, {}, QPoint(50, 40));
    drag({150, 40});
    release({150, 40});
    EXPECT_FALSE(delegate.calls.contains(QStringLiteral("clipViewsMoving")));
    EXPECT_TRUE(timeline->arrDragfligViews().isEmpty());
}

TEST_F(TimelineViewTest, AMovePacksTheFlagsOpensTheGapAfterTheDelayAndClosesItOnTheNextStep)
{
    buildClips({100, 100, 100, 100});
    ClipView* b = clip(1);
    ClipView* d = clip(3);
    clip(0)->setFocus(true);
    clip(2)->setFocus(true);

    // The first clip is grabbed 50 px from its left edge, so with the pointer at 170 its flag
    // starts at 120. The third clip's flag follows at 220, not at 200 + 120 = 320.
    press({50, 40});
    drag({59, 49}); // under the threshold
    EXPECT_FALSE(delegate.calls.contains(QStringLiteral("clipViewsMoving")));
    drag({170, 40});
    ASSERT_TRUE(delegate.calls.contains(QStringLiteral("clipViewsMoving")));
    const QList<DragFlagView*> flags = timeline->arrDragfligViews();
    ASSERT_EQ(flags.size(), 2);
    // The clips lay 100 px apart; their flags travel as one block.
    EXPECT_EQ(flags[0]->geometry(), QRect(120, 1, 100, 87));
    EXPECT_EQ(flags[1]->geometry(), QRect(220, 1, 100, 87));
    EXPECT_EQ(timeline->arrClipViews(), (QList<ClipView*>{b, d}));

    // At rest the block's landing place opens before the second remaining clip.
    ASSERT_TRUE(TestWait::until([&] { return d->x() == 300; }, 3000));
    EXPECT_EQ(b->x(), 0);
    ASSERT_TRUE(flags[0]->markDstView()->isVisible());
    EXPECT_EQ(flags[0]->markDstView()->geometry(), QRect(100, 1, 100, 87));
    EXPECT_EQ(flags[1]->markDstView()->geometry(), QRect(200, 1, 100, 87));

    drag({175, 40});
    EXPECT_EQ(d->x(), 100) << "the next step closes the gap at once";
    EXPECT_FALSE(flags[0]->markDstView()->isVisible());
    EXPECT_EQ(flags[0]->x(), 125);

    release({175, 40});
    EXPECT_TRUE(delegate.calls.contains(QStringLiteral("clipViewsMovingDidEnded")));
    // The block's left edge was last at 125 px, and the delegate ends up with ten times that.
    EXPECT_EQ(delegate.moveOffset, 1250);
    EXPECT_TRUE(timeline->arrDragfligViews().isEmpty());
}

TEST_F(TimelineViewTest, MovesStayWithinZeroAndTheTrackEnd)
{
    buildClips({100, 100, 100});
    clip(1)->setFocus(true);
    press({150, 40});
    // The clip is grabbed 50 px from its left edge, so 20 would put the flag at -30 and 900 would
    // put it at 850. They are held to 0 and to 200, the width of the two clips left on the track.
    drag({20, 40});
    ASSERT_EQ(timeline->arrDragfligViews().size(), 1);
    EXPECT_EQ(timeline->arrDragfligViews().first()->x(), 0);
    drag({900, 40});
    EXPECT_EQ(timeline->arrDragfligViews().first()->x(), 200) << "the end of the remaining clips";
    release({900, 40});
}

TEST_F(TimelineViewTest, DeleteReachesTheDelegateOrTheNextWidget)
{
    DeletingTimelineDelegate deleting;
    build(&deleting, &deleting, {100});
    deleting.timeline = timeline;
    timeline->setFocus();
    QTest::keyClick(timeline, Qt::Key_Delete);
    QTest::keyClick(timeline, Qt::Key_Backspace);
    EXPECT_EQ(deleting.calls.count(QStringLiteral("deleteFocusClips")), 2);
    EXPECT_TRUE(host->keys.isEmpty());

    // When the delegate refuses, the key goes on to the host, which records it. The host's list is
    // not cleared between steps, so the last comparison still begins with this Delete.
    deleting.permit = false;
    QTest::keyClick(timeline, Qt::Key_Delete);
    EXPECT_EQ(host->keys, QList<int>{Qt::Key_Delete});

    // A delegate that does not take the key lets it go on.
    timeline->setDelegate(&delegate);
    QTest::keyClick(timeline, Qt::Key_Backspace);
    QTest::keyClick(timeline, Qt::Key_A);
    EXPECT_EQ(host->keys, (QList<int>{Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_A}));
}

TEST_F(TimelineViewTest, HoverPicksTheFocusedClipsZoneAndCursor)
{
    // The clips span 0 to 20, 20 to 41 and 41 to 141, so 25 and 38 are 5 and 18 px into the 21 px
    // clip, in its left and right trim zones. The drag type is 1 for a move, 2 for a left trim, 3
    // for a right trim and 0 for none; a clip the pointer has left goes back to 0.
    buildClips({20, 21, 100});
    clip(0)->setFocus(true);
    clip(1)->setFocus(true);
    hover({5, 40});
    EXPECT_EQ(clip(0)->dragType(), 1) << "20 px: a move zone whole";
    EXPECT_TRUE(sameCursor(timeline->cursor(), TimelineCursors::kDragMove));
    hover({25, 40});
    EXPECT_EQ(clip(1)->dragType(), 2);
    EXPECT_EQ(clip(0)->dragType(), 0);
    EXPECT_TRUE(sameCursor(timeline->cursor(), TimelineCursors::kLeftTrim));
    hover({38, 40});
    EXPECT_EQ(clip(1)->dragType(), 3);
    EXPECT_TRUE(sameCursor(timeline->cursor(), TimelineCursors::kRightTrim));
    hover({80, 40}); // an unfocused clip
    EXPECT_EQ(clip(1)->dragType(), 0);
    EXPECT_EQ(timeline->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TimelineViewTest, AContextMenuRequestOnlyMovesTheFocus)
{
    buildClips({100, 100});
    // Cleared so that the list compared below holds just what the request caused.
    delegate.calls.clear();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(150, 40), timeline->mapToGlobal(QPoint(150, 40)));
    QApplication::sendEvent(timeline, &request);
    EXPECT_TRUE(request.isAccepted());
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("resetAllFocusClipViews"), QStringLiteral("focus 1 1"),
                                           QStringLiteral("clipViewsFocused 1")}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(TimelineViewTest, LayoutStacksTracksFromTheTopAndKeepsThePlayheadAbove)
{
    buildClips({100});
    EXPECT_EQ(timeline->caluTimelineHeightWithTrackViews(), 90);
    EXPECT_EQ(timeline->height(), 120);
    EXPECT_EQ(timeline->arrTrackViews().first()->geometry(), QRect(0, 1, 1000, 87));
    // The playhead is 9 px wide, so an x of -4 centres it on pixel 0. Qt stacks sibling widgets in
    // child-list order, so being the last child puts it on top of the tracks.
    EXPECT_EQ(timeline->seekPositionView()->geometry(), QRect(-4, 0, 9, 120));
    EXPECT_EQ(timeline->children().last(), static_cast<QObject*>(timeline->seekPositionView()));
}

TEST(TimelineViewScrolling, TheScrollAreasScrollingReachesTheDelegate)
{
    // Declared before the area so that it outlives it: setWidget() hands the timeline to the area,
    // which deletes it.
    RecordingTimelineDelegate delegate;
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(600, 120);
    auto* timeline = new TimelineView;
    timeline->resize(2000, 120);
    timeline->setDelegate(&delegate);
    delegate.timeline = timeline;
    area.setWidget(timeline);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.horizontalScrollBar()->setValue(300);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("scrolled 300 600")});

    // A drag past the right edge scrolls as far as the pointer went.
    QTest::mousePress(timeline, Qt::LeftButton, {}, QPoint(800, 60));
    // Scrolled by 300, the visible part ends at 300 + 600 = 900. The pointer at 950 is 50 px
    // beyond that, so the bar goes from 300 to 350.
    QMouseEvent past(QEvent::MouseMove, QPointF(950, 60), QPointF(timeline->mapToGlobal(QPoint(950, 60))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(timeline, &past);
    EXPECT_EQ(area.horizontalScrollBar()->value(), 350);
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(950, 60));
}

TEST(TimelineViewScrolling, AMoveNearTheLeftEdgeScrollsOnATimerUntilTheRelease)
{
    RecordingTimelineDelegate delegate;
    QWidget window;
    window.resize(800, 200);
    auto* area = new QScrollArea(&window);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setGeometry(20, 10, 600, 140);
    auto* timeline = new TimelineView;
    timeline->resize(2000, 120);
    timeline->setMinHeight(120);
    timeline->setDelegate(&delegate);
    // A short interval keeps the test quick and lets the 50 ms wait at the end span several timer
    // periods.
    timeline->setAutoScrollIntervalMs(10);
    delegate.timeline = timeline;
    auto* track = new TrackView(QRectF(0, 0, 2000, 87), 0, 0, timeline);
    QList<ClipView*> clips;
    for (int i = 0; i < 4; ++i) {
        auto* clip = new ClipView(track);
        clip->setDelegate(&delegate);
        clip->setClipIndex(i);
        TimelineFrames::setFrame(clip, QRectF(i * 400, 0, 400, 87));
        clip->setOrignRect(QRectF(i * 400, 0, 400, 87));
        clips << clip;
    }
    clips[2]->setFocus(true);
    timeline->setArrTrackViews({track});
    timeline->setArrClipViews(clips);
    timeline->flushViews();
    area->setWidget(timeline);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The visible part now runs from 700 to 1300. The focused third clip lies at 800 to 1200, so
    // the press at 1000 takes hold of it.
    area->horizontalScrollBar()->setValue(700);

    auto dragTo = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(timeline->mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(timeline, &move);
    };
    QTest::mousePress(timeline, Qt::LeftButton, {}, QPoint(1000, 40));
    // The real pointer is placed as well as the event sent. Here it is well inside the area, so
    // the drag starts a move but no scrolling.
    QCursor::setPos(window.mapToGlobal(QPoint(300, 100)));
    dragTo({900, 40});
    ASSERT_EQ(timeline->arrDragfligViews().size(), 1);
    EXPECT_FALSE(timeline->isAutoScrolling());

    // Within 30 px right of the scroll area's left edge.
    QCursor::setPos(window.mapToGlobal(QPoint(25, 100)));
    dragTo({710, 40});
    ASSERT_TRUE(timeline->isAutoScrolling());
    EXPECT_EQ(timeline->scrollDirection(), 0);
    EXPECT_EQ(timeline->scrollSpeed(), 30);
    // No mouse event is sent during this wait, so the fall from 700 to 640 or less comes from the
    // timer. Direction 0 therefore means towards the start.
    ASSERT_TRUE(TestWait::until([&] { return area->horizontalScrollBar()->value() <= 640; }, 3000));
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, QPoint(710, 40));
    EXPECT_FALSE(timeline->isAutoScrolling());
    const int stopped = area->horizontalScrollBar()->value();
    // The bar has to stand still over this wait; checking the flag alone would not show that the
    // scrolling itself has stopped.
    QTest::qWait(50);
    EXPECT_EQ(area->horizontalScrollBar()->value(), stopped);
}

} // namespace
