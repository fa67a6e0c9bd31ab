/*
 * Drives a TimelineView in a shown window with mouse events and logs the callbacks it makes. build
 * creates the window, track and clips, and press, drag, hover and release then act on the
 * timeline. The view answers through its delegate, which appends to calls and, for focus and
 * moves, changes the clips as well. build does not set the delegate's own timeline pointer, so a
 * test has to do that before the first focus or move callback, which dereferences it. A key press
 * that the timeline ignores is passed by Qt to the host window, which stores its code.
 */
#pragma once

#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipView.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipViewDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineDeleteDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineFrames.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineViewDelegate.h"
#include "MainModule/Edit/Trim/Timeline/View/TrackView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Plays the timeline controller's part with plain rules: one pixel is 10 ms, focus is kept on
// the views, and a move takes the focused clips out and lays the rest end to end, as the
// controller does with the model. Records what it was told.
class RecordingTimelineDelegate : public TimelineViewDelegate, public ClipViewDelegate {
public:
    QStringList calls;
    TimelineView* timeline = nullptr;
    int step = 0;
    // Total width in pixels of the clips that stay when a move begins; 0 until the first move.
    int trackLength = 0;
    int64_t moveOffset = 0;

    void resetAllFocusClipViews() override
    {
        calls << QStringLiteral("resetAllFocusClipViews");
        for (ClipView* clip : timeline->arrClipViews()) {
            clip->setFocus(false);
        }
    }
    void timelineViewScrolled(const QRectF& visible) override
    {
        calls << QStringLiteral("scrolled %1 %2").arg(visible.x()).arg(visible.width());
    }
    void focusChangedToTimelineView() override { calls << QStringLiteral("focusChangedToTimelineView"); }
    void setViewNotResetPreFocusViews(ClipView* view, bool focus) override
    {
        calls << QStringLiteral("focus %1 %2").arg(view->clipIndex()).arg(focus);
        view->setFocus(focus);
    }
    void setFocusView(ClipView* view) override
    {
        calls << QStringLiteral("setFocusView %1").arg(view->clipIndex());
        for (ClipView* clip : timeline->arrClipViews()) {
            clip->setFocus(clip == view);
        }
    }
    void clipViewsFocused(ClipView* view) override
    {
        calls << QStringLiteral("clipViewsFocused %1").arg(view->clipIndex());
    }
    void clipViewsMoving() override
    {
        // This runs for every step of a drag, but the clips may be laid out anew only at the
        // first. clipViewsMovingDidEnded clears the flag for the next drag.
        if (!moving) {
            moving = true;
            timeline->clipViewMovingDidStarted();
            QList<ClipView*> rest;
            double x = 0;
            for (ClipView* clip : timeline->arrClipViews()) {
                // With widths 100, 50 and 80 and the middle clip focused, the others land at 0 and
                // 100 and trackLength becomes 180.
                if (!clip->focus()) {
                    const QRectF frame(x, 0, clip->width(), clip->height());
                    TimelineFrames::setFrame(clip, frame);
                    clip->setOrignRect(frame);
                    x += clip->width();
                    rest << clip;
                }
            }
            trackLength = int(x);
            // Set after the loop, so the list is not replaced while it is being walked. From here
            // on the index given to the fixture's clip() counts only the clips that stayed.
            timeline->setArrClipViews(rest);
        }
        calls << QStringLiteral("clipViewsMoving");
        timeline->clipViewsMoving();
    }
    void clipViewsMovingDidEnded() override
    {
        calls << QStringLiteral("clipViewsMovingDidEnded");
        moving = false;
        // Read before the timeline is told to finish, so the value is the one in force at the
        // release.
        moveOffset = timeline->dragViewMoveOffsetDistanceTime();
        timeline->clipViewsMovingDidEnded();
    }
    void clipViewTrimmingToSeekPlayer(int pixel) override { calls << QStringLiteral("seek %1").arg(pixel); }
    void clipViewTrimmingDidEnded(ClipView* view) override
    {
        calls << QStringLiteral("trimEnded %1 %2").arg(view->dragType()).arg(view->curTrimmingTime());
    }
    int64_t timeOfClipView(ClipView*, int pixel, const QList<ClipView*>*) override { return int64_t(pixel) * 10; }
    // Inverse of timeOfClipView, except that a remainder is dropped: 255 ms gives 25 px, which
    // converts back to 250 ms.
    int timeToPixel(int64_t ms) override { return int(ms / 10); }
    int minMovingOffsetDistance() override { return step; }
    int minTrimmingOffsetDistance() override { return 4; }
    int videoTrackLengthPixel() override { return trackLength; }
    std::optional<QList<ClipView*>> allClipViews() override { return timeline->arrClipViews(); }

private:
    bool moving = false;
};

// Deleting is a separate interface, so a plain RecordingTimelineDelegate stands for a controller
// without it. deleteFocusClips only logs; the clips stay in the timeline.
class DeletingTimelineDelegate : public RecordingTimelineDelegate, public TimelineDeleteDelegate {
public:
    bool permit = true;
    bool isPermitDelete() override { return permit; }
    void deleteFocusClips() override { calls << QStringLiteral("deleteFocusClips"); }
};

// Keys that reach the timeline view's parent.
class KeyRecorder : public QWidget {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// A timeline view of 1000 × 120 with one video track of 87 px and clips of the given widths laid
// end to end from 0, in a window of its own.
class TimelineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }

    // One RecordingTimelineDelegate can serve as both delegates. Widths {100, 50} give clip 0 from
    // 0 to 100 and clip 1 from 100 to 150.
    void build(TimelineViewDelegate* viewDelegate, ClipViewDelegate* clipDelegate, const QList<int>& widths)
    {
        host = std::make_unique<KeyRecorder>();
        host->resize(1000, 120);
        // The host owns the timeline as its Qt parent, so the timeline member is a borrowed
        // pointer that is valid only as long as host lives.
        timeline = new TimelineView(host.get());
        timeline->setGeometry(0, 0, 1000, 120);
        timeline->setMinHeight(120);
        timeline->setDelegate(viewDelegate);
        timeline->setInsertionPreviewDelayMs(20);
        auto* track = new TrackView(QRectF(0, 0, 1000, 87), 0, 0, timeline);
        QList<ClipView*> clips;
        double x = 0;
        for (int i = 0; i < widths.size(); ++i) {
            auto* clip = new ClipView(track);
            clip->setDelegate(clipDelegate);
            clip->setClipType(0);
            clip->setTrackType(0);
            clip->setClipIndex(i);
            const QRectF frame(x, 0, widths[i], 87);
            TimelineFrames::setFrame(clip, frame);
            clip->setOrignRect(frame);
            // Signed offsets: the left edge may be pulled 50 px further left, the right edge 30 px
            // further right.
            clip->setMinLeftTrimPixel(-50);
            clip->setMaxRigthTrimPixel(30);
            x += widths[i];
            clips << clip;
        }
        timeline->setArrTrackViews({track});
        timeline->setArrClipViews(clips);
        timeline->flushViews();
        host->show();
        // A failure here leaves only build, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    ClipView* clip(int index) const { return timeline->arrClipViews().at(index); }

    // Qt coordinates of the timeline view; the track lies from y 1 to 88.
    void press(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        // QTest takes a null point as the middle of the widget, so (0, 0) does not press the
        // corner.
        QTest::mousePress(timeline, Qt::LeftButton, modifiers, at);
    }
    void drag(QPoint to)
    {
        // Built by hand so that the left button counts as held. sendEvent delivers it at once, so
        // the effect can be checked on return.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(timeline->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(timeline, &move);
    }
    void hover(QPoint to)
    {
        // No button is held, which is what tells a hover from a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(timeline->mapToGlobal(to)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(timeline, &move);
    }
    void release(QPoint at) { QTest::mouseRelease(timeline, Qt::LeftButton, {}, at); }

    std::unique_ptr<KeyRecorder> host;
    TimelineView* timeline = nullptr;
};
