// The answers of the timeline controller to the views' gestures: select, trim, move, playhead.
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewController.h"

#include "MainModule/Edit/Player/PlayerViewController.h"
#include "MainModule/Edit/Trim/Timeline/Controller/TimelineViewControllerDelegate.h"
#include "MainModule/Edit/Trim/Timeline/Model/CommonClip.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipView.h"
#include "MainModule/Edit/Trim/Timeline/View/ClipViewGeometry.h"
#include "MainModule/Edit/Trim/Timeline/View/ScaleAndVernierView.h"
#include "MainModule/Edit/Trim/Timeline/View/SeekTimePositionView.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineFrames.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineView.h"
#include "MainModule/Edit/Trim/Timeline/View/TrackView.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

// ---- distances

int64_t TimelineViewController::pixelToModeTime(int pixels) const
{
    // Takes off the remainder so the result falls on a frame boundary: were a frame 40 ms, 130 ms
    // would become 120. The ruler's own pixelToTime does no such rounding here, so code that needs
    // whole frames must come through this method.
    const int64_t ms = m_scaleView->timeLineRuler().pixelToTime(pixels);
    return ms - ms % TimelineTime::kFrameMs;
}

int TimelineViewController::timeToPixel(int64_t ms)
{
    return m_scaleView->timeLineRuler().timeToPixel(ms);
}

int TimelineViewController::minTrimmingOffsetDistance()
{
    return timeToPixel(TimelineTime::kFrameMs);
}

int TimelineViewController::minMovingOffsetDistance()
{
    // When zoomed far out a frame can be narrower than a pixel and give 0. A move distance stays
    // at least 1, unlike the trim distance above.
    return std::max(1, timeToPixel(TimelineTime::kFrameMs));
}

std::optional<int64_t> TimelineViewController::maxVernierPosition()
{
    // The length itself is one past the end: a timeline of 5000 ms gives 4999.
    return m_timeline.timelineLength() - 1;
}

int TimelineViewController::videoTrackLengthPixel()
{
    const CommonTimeline::ClipList* clips = m_timeline.allClipByTrackType(m_timeline.mediaTrackType(), 0);
    if (!clips || clips->isEmpty()) {
        return 0;
    }
    // The end of the last clip is the end of the track, which relies on the list being in time
    // order.
    const auto& last = clips->last();
    return timeToPixel(last->position() + last->duration());
}

std::optional<QList<ClipView*>> TimelineViewController::allClipViews()
{
    return m_timelineView->arrClipViews();
}

// ---- snapping

int64_t TimelineViewController::findTimeByPositionPixel(int pixel, int allowMinDist,
                                                        const QList<ClipView*>* ignoreClipViews)
{
    // Looks for the clip edge nearest to the pixel. The allowed distance shrinks to that of the
    // best edge so far: at pixel 100 with 9 allowed, an edge at 95 is taken (5), then one at 103
    // replaces it (3). On a tie the edge examined later wins.
    std::optional<int64_t> best;
    int allowed = allowMinDist;
    for (ClipView* view : m_timelineView->arrClipViews()) {
        if (ignoreClipViews && ignoreClipViews->contains(view)) {
            continue;
        }
        const auto clip = clipOfView(view);
        if (!clip) {
            continue;
        }
        const QRectF frame = TimelineFrames::frameOf(view);
        int distance = std::abs(pixel - int(frame.x()));
        if (distance <= allowed) {
            // The clip's own time is kept rather than one computed from the pixel, so snapped
            // clips meet exactly in spite of pixel rounding.
            best = clip->position();
            allowed = distance;
        }
        distance = std::abs(pixel - int(frame.x() + frame.width()));
        if (distance <= allowed) {
            best = clip->position() + clip->duration();
            allowed = distance;
        }
    }
    // With no edge close enough, the pixel's time rounded to a frame is the answer.
    return best ? *best : pixelToModeTime(pixel);
}

int64_t TimelineViewController::timeOfClipView(ClipView* view, int pixel, const QList<ClipView*>* ignoreClipViews)
{
    if (view) {
        if (const auto clip = clipOfView(view)) {
            const QRectF frame = TimelineFrames::frameOf(view);
            // A pixel exactly on an edge of the given view returns the clip's stored time, as
            // converting the pixel back could miss it by the ruler's rounding.
            if (pixel == int(frame.x())) {
                return clip->position();
            }
            if (pixel == int(frame.width()) + int(frame.x())) {
                return clip->position() + clip->duration();
            }
            return pixelToModeTime(pixel);
        }
    }
    // Without a view, or when its clip is not found, neighbouring edges attract the pixel. The
    // reach is at least 9 pixels and grows with the zoom: a frame 4 pixels wide gives 9, one 25
    // pixels wide gives 24.
    return findTimeByPositionPixel(pixel, std::max(minMovingOffsetDistance(), 10) - 1, ignoreClipViews);
}

// ---- selection

void TimelineViewController::setFocusView(ClipView* view)
{
    if (!view) {
        return;
    }
    auto leftmostFocused = [this]() -> ClipView* {
        ClipView* leftmost = nullptr;
        for (ClipView* clip : m_timelineView->arrClipViews()) {
            if (clip->focus() &&
                (!leftmost || TimelineFrames::frameOf(clip).x() < TimelineFrames::frameOf(leftmost).x())) {
                leftmost = clip;
            }
        }
        return leftmost;
    };
    // Toggles this clip and leaves the others as they are. The preview then follows the leftmost
    // clip still focused; when none is left, clipViewsFocused gets null and goes to time 0.
    if (view->isCommondKeyDown()) {
        m_rangeAnchor = view;
        view->setFocus(!view->focus());
        m_timeline.setIndexClipFocus(view->clipIndex(), view->focus(), view->trackType(), view->piptrackIndex(), false);
        clipViewsFocused(leftmostFocused());
    } else if (view->isShiftKeyDown()) {
        // The anchor stays where it was, so a second shift click stretches or shrinks the range
        // from the same clip instead of from the last one clicked.
        if (!m_rangeAnchor) {
            m_rangeAnchor = view;
        }
        setFocusFromClipView(m_rangeAnchor, view);
        clipViewsFocused(leftmostFocused());
    } else {
        m_rangeAnchor = view;
        // The old selection is cleared in the views and in the model before the new clip is set.
        // Both hold the focus state and have to change together, since a rebuild reads it back
        // from the clips.
        resetAllFocusClipViews();
        view->setFocus(true);
        m_timeline.setIndexClipFocus(view->clipIndex(), true, view->trackType(), view->piptrackIndex(), false);
        clipViewsFocused(view);
    }
    // This is the keyboard focus of the widget, not the selection of a clip.
    m_timelineView->setFocus(Qt::OtherFocusReason);
}

void TimelineViewController::setFocusFromClipView(ClipView* from, ClipView* to)
{
    if (!from || !to) {
        return;
    }
    // Puts the two ends in list order, lower track type first, because the loop below selects from
    // the first index up to the second.
    ClipView* first = from;
    ClipView* second = to;
    if (from->trackType() != to->trackType()) {
        if (to->trackType() < from->trackType()) {
            std::swap(first, second);
        }
    } else if (!(from->piptrackIndex() <= to->piptrackIndex() && from->clipIndex() <= to->clipIndex())) {
        std::swap(first, second);
    }
    const QList<ClipView*> views = m_timelineView->arrClipViews();
    const qsizetype i0 = views.indexOf(first);
    const qsizetype i1 = views.indexOf(second);
    for (qsizetype i = 0; i < views.size(); ++i) {
        ClipView* clip = views.at(i);
        // Clips outside the range lose their focus here, so a shift selection replaces the earlier
        // one.
        clip->setFocus(i0 <= i && i <= i1);
        m_timeline.setIndexClipFocus(clip->clipIndex(), clip->focus(), clip->trackType(), clip->piptrackIndex(), false);
    }
}

void TimelineViewController::setViewNotResetPreFocusViews(ClipView* view, bool focus)
{
    if (!view) {
        return;
    }
    view->setFocus(focus);
    m_timeline.setIndexClipFocus(view->clipIndex(), focus, view->trackType(), view->piptrackIndex(), false);
    m_timelineView->setFocus(Qt::OtherFocusReason);
}

void TimelineViewController::resetAllFocusClipViews()
{
    for (ClipView* clip : m_timelineView->arrClipViews()) {
        clip->setFocus(false);
    }
    m_timeline.resetAllFocusClips();
}

void TimelineViewController::clipViewsFocused(ClipView* view)
{
    // Read before the seek, so that choosing a clip during playback lets playback go on.
    const bool playing = isPlayerPlaying();
    if (!view) {
        // Nothing focused any more: the start of the timeline.
        seekPlayerToPosition(0, playing);
        return;
    }
    const auto clip = clipOfView(view);
    if (!clip) {
        return;
    }
    QRectF focusRect;
    if (view->focus()) {
        focusRect = TimelineFrames::frameInTimeline(view);
    }
    // The marker's widget begins kPlayheadOffset to the left of the time it points at, so the
    // offset is added back.
    const int x = int(TimelineFrames::frameOf(m_timelineView->seekPositionView()).x()) + kPlayheadOffset;
    const CommonTimeline::ClipList* clips = m_timeline.allClipByTrackType(view->trackType(), view->piptrackIndex());
    // A right edge shared by two clips counts for the second one. The last clip has no follower,
    // so the playhead resting on its end still counts as inside.
    const bool last = clips && !clips->isEmpty() && clips->last() == clip;
    bool within = false;
    if (!focusRect.isNull()) {
        within = x >= focusRect.left() && (last ? x <= focusRect.right() : x < focusRect.right());
    }
    // A playhead already inside the clip stays where it is; otherwise the preview jumps to the
    // clip's start.
    seekPlayerToPosition(within ? m_playheadTime : clip->position(), playing);
}

void TimelineViewController::focusChangedToTimelineView()
{
    m_rangeAnchor = nullptr;
    seekPlayerToPosition(m_playheadTime, false);
}

// ---- trims

void TimelineViewController::clipViewTrimmingToSeekPlayer(int pixel)
{
    pausePlayerIfPlaying();
    // A drag beyond the end shows the end of the timeline. The time is not rounded to a frame
    // here.
    const int64_t t = std::min(m_timeline.timelineLength(), m_scaleView->timeLineRuler().pixelToTime(pixel));
    seekPlayerToPosition(t, false);
    vernierCurrrentTime(t, timeToPixel(t));
    m_scaleView->setCurrentTime(t);
}

void TimelineViewController::clipViewTrimmingDidEnded(ClipView* view)
{
    const auto clip = clipOfView(view);
    if (!clip) {
        return;
    }
    const int type = view->dragType();
    const int64_t t = view->curTrimmingTime();
    if (type == ClipViewGeometry::DragTypeRightTrim) {
        // The offset is measured from the old end, and its lower bound leaves one frame of the
        // clip. For a clip at 1000 lasting 4000, trimming to 4200 gives -800, while 500 would give
        // -4500 and is held at one frame minus 4000.
        const int64_t offset = std::max(t - clip->position() - clip->duration(), TimelineTime::kFrameMs - clip->duration());
        m_timeline.rightTrimClip(clip, offset);
    } else if (type == ClipViewGeometry::DragTypeLeftTrim) {
        // Measured from the old start: for the same clip 1700 gives 700, and the upper bound again
        // leaves one frame.
        const int64_t offset = std::min(t - clip->position(), clip->duration() - TimelineTime::kFrameMs);
        m_timeline.leftTrimClip(clip, offset);
    } else {
        return;
    }
    // The rebuild replaces the clip views, so from here on the returned view is used and not
    // `view`.
    ClipView* focused = reloadDataFromTimeline();
    int64_t at = 0;
    if (const auto settled = clipOfView(focused)) {
        // The playhead settles on the edge that was dragged: the end after a right trim, the start
        // after a left one.
        at = settled->position() + (type == ClipViewGeometry::DragTypeRightTrim ? settled->duration() : 0);
    }
    at = std::max<int64_t>(0, at);
    if (m_playerCtrl) {
        m_playerCtrl->updateTrimsInfo();
    }
    m_scaleView->setCurrentTime(at);
    vernierCurrrentTime(at, timeToPixel(at));
    // The timeline's length may have changed, and the zoom limit is derived from it.
    resetMaxZoomValue();
    if (m_delegate) {
        m_delegate->timelineUpdateTrimed();
    }
    m_timelineView->setFocus(Qt::OtherFocusReason);
    m_isChanged = true;
}

// ---- moves

void TimelineViewController::clipViewsMoving()
{
    // The first movement of a drag sets up the move; later ones go straight to the timeline view.
    if (!m_isMoving) {
        m_isMoving = true;
        pausePlayerIfPlaying();
        // Saved before the clip views are replaced and put back afterwards, so the content does
        // not jump under the pointer.
        const int scrolledX = scrollValue();
        const int scrolledY = m_scrollArea->verticalScrollBar()->value();
        // The timeline view is told first, while the focused clips still have their views. After
        // that they leave the model and only the remaining clips get new views.
        m_timelineView->clipViewMovingDidStarted();
        m_timeline.removeFocusClipsFromTimeline();
        reloadOnlyClipsFromTimeline();
        setScrollValue(scrolledX);
        m_scrollArea->verticalScrollBar()->setValue(scrolledY);
    }
    m_timelineView->clipViewsMoving();
}

void TimelineViewController::clipViewsMovingDidEnded()
{
    if (!m_isMoving) {
        return;
    }
    m_isMoving = false;
    // The distance is read before the timeline view is told that the drag has ended, and the model
    // is updated before the rebuild that reads it.
    const int64_t offset = m_timelineView->dragViewMoveOffsetDistanceTime();
    m_timeline.moveFocusClipsOffSetTime(offset, 0);
    m_timelineView->clipViewsMovingDidEnded();
    ClipView* focused = reloadDataFromTimeline();
    if (const auto clip = clipOfView(focused)) {
        m_playheadTime = clip->position();
        m_scaleView->setCurrentTime(m_playheadTime);
        // Uses the rebuilt view's own left edge, so the marker lines up with the clip to the
        // pixel.
        flushSeekPositionViewPositionWithTime(m_playheadTime, int(TimelineFrames::frameOf(focused).x()));
        // The picture follows the marker.
        seekPlayerToPosition(m_playheadTime, false);
    }
    m_timelineView->setFocus(Qt::OtherFocusReason);
    m_isChanged = true;
}

// ---- playhead, scrolling, pointer

void TimelineViewController::vernierCurrrentTime(int64_t ms, int vernierPosition)
{
    // The stored time, the marker and the preview change together here. The seek does not resume
    // playback, so progress reports from the player must not come through this method.
    m_playheadTime = ms;
    flushSeekPositionViewPositionWithTime(ms, vernierPosition);
    seekPlayerToPosition(ms, false);
}

void TimelineViewController::timelineViewScrolled(const QRectF& proposedVisibleRect)
{
    m_scaleView->scrollRectToVisible(proposedVisibleRect);
    // Sets the ruler's position outright, as scrollRectToVisible alone moves no further than it
    // needs to.
    m_scaleArea->horizontalScrollBar()->setValue(int(proposedVisibleRect.x()));
}

void TimelineViewController::mouseMovedOnClipView(ClipView*, const TimelineMouseEvent& event)
{
    m_timelineView->mouseMovedAction(event);
}
