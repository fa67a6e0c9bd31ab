/*
 * Lays out tracks in bottom-left coordinates and turns one mouse gesture into a clip drag, a
 * rubber-band selection or a move of the focused clips. A press picks the clip that accepts it, a
 * drag past the threshold goes to that clip or the rubber band, and the release ends the gesture.
 * A move runs from clipViewMovingDidStarted through repeated clipViewsMoving to
 * clipViewsMovingDidEnded: drag flags follow the pointer, and after a pause the clips on main
 * tracks glide aside. Tracks must be set before clips, because the clips are grouped under the
 * tracks known at that moment.
 */
#include "TimelineView.h"

#include "ClipView.h"
#include "DragFlagView.h"
#include "MarkDstView.h"
#include "SeekTimePositionView.h"
#include "TimelineCursors.h"
#include "TimelineDeleteDelegate.h"
#include "TimelineFrames.h"
#include "TimelineViewDelegate.h"
#include "TimelineViewGeometry.h"
#include "TrackView.h"

#include "Basterra/IM_Logger.h"
#include "Platform/Geometry.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using TimelineFrames::frameInTimeline;
using TimelineFrames::frameOf;
using TimelineFrames::setFrame;

namespace {

// Track types 0 and 1 get mark views and the insertion preview; flags of other types just follow
// the pointer.
bool isMainTrack(int64_t trackType)
{
    return trackType == 0 || trackType == 1;
}

// Copies out the views that still exist. A QPointer turns null when its widget is deleted, for
// instance together with its parent track, so the stored lists may hold null entries.
template <class View> QList<View*> alive(const QList<QPointer<View>>& views)
{
    QList<View*> out;
    for (const auto& view : views) {
        if (view) {
            out.append(view.data());
        }
    }
    return out;
}

// Takes x from the origin point, not from the flag's present position, so results don't depend on
// how far the flags have already moved. The order matches the input, which lets callers pair
// results by index.
QList<TimelineViewGeometry::DragFlag> flagGeometry(const QList<DragFlagView*>& flags)
{
    QList<TimelineViewGeometry::DragFlag> out;
    for (const DragFlagView* flag : flags) {
        out.append({flag->orignPoint().x(), double(flag->width()), isMainTrack(flag->trackType())});
    }
    return out;
}

} // namespace

TimelineView::TimelineView(QWidget* parent) : QWidget(parent), m_backgroundColor(51, 49, 49)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends no moves while no button is down, and the hover handling would
    // never run.
    setMouseTracking(true);
    m_seekPositionView = new SeekTimePositionView(this);
    // Nine pixels wide from -4, so the middle pixel column lies on x 0.
    setFrame(m_seekPositionView, QRectF(-4, 0, 9, height()));
    m_flushMarkTimer.setSingleShot(true);
    m_flushMarkTimer.setInterval(kInsertionPreviewDelayMs);
    connect(&m_flushMarkTimer, &QTimer::timeout, this, &TimelineView::flushClipViewsToMarkDstStatus);
    m_timerScrollTimelineView.setInterval(kAutoScrollIntervalMs);
    connect(&m_timerScrollTimelineView, &QTimer::timeout, this, &TimelineView::timerToAutoScrollTimelineView);
}

TimelineView::~TimelineView()
{
    // Clips go before tracks, and the list of living tracks is taken afterwards. Deleting
    // explicitly also covers tracks that were handed over but not yet made children of this view,
    // which Qt would not delete with it.
    IM_Logger::share().logDebug("%s Enter", __func__);
    removeDraggingFlagViews();
    for (ClipView* view : alive(m_arrClipViews)) {
        delete view;
    }
    for (TrackView* view : alive(m_arrTrackViews)) {
        delete view;
    }
    IM_Logger::share().logDebug("%s Leave", __func__);
}

// Without a delegate everything is permitted.
bool TimelineView::canOperation() const
{
    return !m_delegate || m_delegate->isAcceptKeyDown();
}

// ---- views

void TimelineView::keepPressedClip(const QWidget* goingAway)
{
    ClipView* pressed = m_mouseDownClipView;
    if (!pressed) {
        return;
    }
    for (const QWidget* w = pressed; w; w = w->parentWidget()) {
        if (w == goingAway) {
            pressed->hide();
            pressed->setParent(this);
            return;
        }
    }
}

// Takes over the new list and schedules the tracks missing from it for deletion. Tracks present in
// both lists are left alone, so passing the same pointers again is harmless to them.
void TimelineView::setArrTrackViews(const QList<TrackView*>& trackViews)
{
    for (TrackView* old : alive(m_arrTrackViews)) {
        if (!trackViews.contains(old)) {
            // Must come before deleteLater, since a deleted track takes its child clips with it.
            keepPressedClip(old);
            old->hide();
            old->deleteLater();
        }
    }
    m_arrTrackViews.clear();
    for (TrackView* track : trackViews) {
        m_arrTrackViews.append(track);
    }
}

QList<TrackView*> TimelineView::arrTrackViews() const
{
    return alive(m_arrTrackViews);
}

// Replaces the clips and regroups them by track type and index. The groups are rebuilt nowhere
// else here, so a later change of tracks needs this call again before clipViewsOfTrackType can
// find clips of the new tracks.
void TimelineView::setArrClipViews(const QList<ClipView*>& clipViews)
{
    for (ClipView* old : alive(m_arrClipViews)) {
        if (clipViews.contains(old)) {
            continue;
        }
        // The clip under the current press is hidden rather than deleted, because the gesture
        // still sends it events.
        if (old == m_mouseDownClipView) {
            keepPressedClip(old);
        } else {
            old->hide();
            old->deleteLater();
        }
    }
    m_arrClipViews.clear();
    for (ClipView* clip : clipViews) {
        m_arrClipViews.append(clip);
    }
    m_arrClipViewsOfTracks.clear();
    for (TrackView* track : alive(m_arrTrackViews)) {
        TrackClips entry{track, {}};
        for (ClipView* clip : clipViews) {
            if (clip && clip->trackType() == track->trackType() && clip->piptrackIndex() == track->trackIndex()) {
                entry.clips.append(clip);
            }
        }
        m_arrClipViewsOfTracks.append(entry);
    }
}

QList<ClipView*> TimelineView::arrClipViews() const
{
    return alive(m_arrClipViews);
}

// Answers from the groups made by setArrClipViews, in the order the clips were passed there; an
// unknown track gives an empty list.
QList<ClipView*> TimelineView::clipViewsOfTrackType(int64_t trackType, int trackIndex) const
{
    for (const TrackClips& entry : m_arrClipViewsOfTracks) {
        if (entry.track && entry.track->trackType() == trackType && entry.track->trackIndex() == trackIndex) {
            return alive(entry.clips);
        }
    }
    return {};
}

// One pixel plus each track's height and two more: tracks of 50 and 30 give 1 + 52 + 32 = 85.
// Tracks that were never shown count too, since they only await flushViews.
int TimelineView::caluTimelineHeightWithTrackViews() const
{
    int height = 1;
    for (const TrackView* track : alive(m_arrTrackViews)) {
        if (!TimelineFrames::isExplicitlyHidden(track)) {
            height += track->height() + 2;
        }
    }
    return height;
}

// Places the tracks downwards in list order, starting one pixel below the top. In a view 100 high,
// tracks of 50 and 30 get the bottom-left origins 49 and 19. With add, tracks are also adopted and
// shown; without it, tracks that belong to another parent keep their frame but still use up room.
void TimelineView::stackTracks(bool add)
{
    int y = height() - 1;
    for (TrackView* track : alive(m_arrTrackViews)) {
        if (TimelineFrames::isExplicitlyHidden(track)) {
            continue;
        }
        const int trackHeight = track->height();
        y -= trackHeight;
        // Adoption precedes setFrame, which needs the parent's height to convert. Changing the
        // parent hides a widget, so show follows.
        if (add && track->parentWidget() != this) {
            track->setParent(this);
        }
        if (track->parentWidget() == this) {
            setFrame(track, QRectF(0, y, width(), trackHeight));
            if (add) {
                track->show();
            }
        }
    }
    for (ClipView* clip : alive(m_arrClipViews)) {
        clip->update();
    }
}

// Fits the height to the tracks, but not below m_minHeight, then adopts and stacks them. The
// resize comes first because stacking measures from the view's top edge.
void TimelineView::flushViews()
{
    const int height = std::max(m_minHeight, caluTimelineHeightWithTrackViews());
    resize(width(), height);
    m_seekPositionView->resize(m_seekPositionView->width(), height);
    setFrame(m_seekPositionView, QRectF(frameOf(m_seekPositionView).x(), 0, m_seekPositionView->width(), height));
    stackTracks(true);
    // Newly adopted tracks lie above older children, so the playhead has to be raised again after
    // stacking.
    m_seekPositionView->raise();
    m_seekPositionView->show();
}

void TimelineView::sortTrackViewsFrameWithTimelineViewSize()
{
    stackTracks(false);
    setFrame(m_seekPositionView, QRectF(frameOf(m_seekPositionView).x(), 0, m_seekPositionView->width(), height()));
}

// Changes widths only; positions and heights stay as stackTracks left them.
void TimelineView::sortTrackViewsFrameSize()
{
    for (TrackView* track : alive(m_arrTrackViews)) {
        const QRectF frame = frameOf(track);
        setFrame(track, QRectF(frame.x(), frame.y(), width(), frame.height()));
    }
}

void TimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Children keep their bottom-left origin when the view's height changes.
    stackTracks(false);
}

// ---- drawing

void TimelineView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
    // The rubber band is kept in bottom-left coordinates and flipped just for drawing. An empty
    // QRectF, set on release, means there is none.
    if (!m_draggingRect.isNull()) {
        QPen pen(Qt::white, 1);
        pen.setDashPattern({3, 3});
        pen.setDashOffset(0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(Geometry::flipped(m_draggingRect, height()));
    }
}

// ---- press, drag and release

void TimelineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mouseDown(TimelineMouseEvent::from(*event, 1));
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so both feed
// mouseDown with their own click count.
void TimelineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    mouseDown(TimelineMouseEvent::from(*event, 2));
}

// Starts a gesture: the first clip that accepts the press becomes the pressed clip, otherwise the
// focus is cleared and a rubber band may follow.
void TimelineView::mouseDown(const TimelineMouseEvent& event)
{
    // Idle until the very end, so each early return below leaves the following moves and the
    // release without effect.
    m_pressState = PressState::Idle;
    if (!canOperation()) {
        return;
    }
    m_mouseDownPoint = TimelineFrames::unflippedPointFromGlobal(this, event.globalPosition);
    m_curMousePoint = m_mouseDownPoint;
    if (!QRectF(0, 0, width(), height()).contains(m_mouseDownPoint)) {
        return;
    }
    // A clip kept from the previous gesture is given up before a new one is chosen.
    releasePressedClip();
    for (ClipView* clip : alive(m_arrClipViews)) {
        if (!clip->mouseDownAction(event)) {
            continue;
        }
        if (event.clickCount > 1) {
            return; // the clip view has handled the double click
        }
        m_mouseDownClipView = clip;
        m_isMouseDownOnClip = true;
        break;
    }
    if (!m_mouseDownClipView && m_delegate) {
        m_delegate->resetAllFocusClipViews();
        m_delegate->focusChangedToTimelineView();
    }
    if (m_mouseDownClipView) {
        // A drag type of 0 is what clips without hover get, so the clip is given a hover event at
        // the press point before any drag reaches it.
        if (m_mouseDownClipView->dragType() == 0) {
            m_mouseDownClipView->mouseMovedAction(event);
        }
        const QList<ClipView*> clips = alive(m_arrClipViews);
        // With no clip focused there is nothing to drag, and the state remains Idle.
        if (std::none_of(clips.cbegin(), clips.cend(), [](const ClipView* c) { return c->focus(); })) {
            return;
        }
    }
    m_pressState = PressState::Pressed;
}

void TimelineView::mouseMoveEvent(QMouseEvent* event)
{
    const TimelineMouseEvent moved = TimelineMouseEvent::from(*event);
    // No gesture is running: a move without buttons is a hover, and anything else goes to the base
    // class.
    if (m_pressState == PressState::Idle) {
        if (event->buttons() == Qt::NoButton && canOperation() && rect().contains(event->position().toPoint())) {
            mouseMovedAction(moved);
        } else {
            QWidget::mouseMoveEvent(event);
        }
        return;
    }
    if (m_pressState == PressState::Pressed) {
        const QPointF point = TimelineFrames::unflippedPointFromGlobal(this, moved.globalPosition);
        // Both axes must stay below the threshold for the move to be ignored. Once passed, the
        // state is Dragging and small moves count too, even back at the press point.
        if (std::abs(point.x() - m_mouseDownPoint.x()) < kDragThreshold &&
            std::abs(point.y() - m_mouseDownPoint.y()) < kDragThreshold) {
            return;
        }
        m_pressState = PressState::Dragging;
    }
    mouseDraggedAcction(moved);
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressState == PressState::Idle) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressState = PressState::Idle;
    mouseUpAcction(TimelineMouseEvent::from(*event));
}

// Routes a drag step to the pressed clip, or to the rubber band if the press hit no clip.
void TimelineView::mouseDraggedAcction(const TimelineMouseEvent& event)
{
    // A drag past the scroll area's edge scrolls it, as far as the pointer went.
    if (QScrollArea* area = enclosingScrollArea()) {
        const QPoint inView = mapFromGlobal(event.globalPosition).toPoint();
        area->ensureVisible(inView.x(), inView.y(), 0, 0);
    }
    // Computed after the scrolling above, which shifts this view under the pointer and so changes
    // the result.
    m_curMousePoint = TimelineFrames::unflippedPointFromGlobal(this, event.globalPosition);
    if (m_mouseDownClipView) {
        m_mouseDownClipView->mouseDraggedAction(event);
        return;
    }
    if (m_isMouseDownOnClip) {
        return; // the pressed clip view went away
    }
    rubberBandDrag();
}

// Spans the rectangle between press and pointer whichever way the drag goes: from (100, 50) to
// (40, 80) it is x 40, y 50, 60 wide and 30 high. The delegate is told for each clip whether it is
// touched, so clips the band has left are reported as well.
void TimelineView::rubberBandDrag()
{
    setCursor(Qt::ArrowCursor);
    m_draggingRect = QRectF(
        std::min(m_mouseDownPoint.x(), m_curMousePoint.x()), std::min(m_mouseDownPoint.y(), m_curMousePoint.y()),
        std::abs(m_curMousePoint.x() - m_mouseDownPoint.x()), std::abs(m_curMousePoint.y() - m_mouseDownPoint.y()));
    for (ClipView* clip : alive(m_arrClipViews)) {
        if (m_delegate) {
            m_delegate->setViewNotResetPreFocusViews(clip, frameInTimeline(clip).intersects(m_draggingRect));
        }
    }
    update();
}

// Existing drag flags mean that clips were being moved, so the delegate finishes the move and the
// pressed clip gets no release event. Otherwise the release goes to the pressed clip or removes
// the rubber band.
void TimelineView::mouseUpAcction(const TimelineMouseEvent& event)
{
    if (!m_arrDragfligViews.isEmpty()) {
        if (m_delegate) {
            stopAutoScroll();
            m_delegate->clipViewsMovingDidEnded();
        }
        m_isMouseDownOnClip = false;
        update();
        return;
    }
    if (m_mouseDownClipView) {
        m_mouseDownClipView->mouseUpAction(event);
    } else {
        m_draggingRect = QRectF();
    }
    m_isMouseDownOnClip = false;
    update();
}

// Forgets the pressed clip. Clips still in the list belong to it and are not deleted here.
void TimelineView::releasePressedClip()
{
    ClipView* pressed = m_mouseDownClipView;
    m_isMouseDownOnClip = false;
    m_mouseDownClipView = nullptr;
    // A pressed clip view kept past its replacement goes with the press.
    if (pressed && !m_arrClipViews.contains(pressed)) {
        pressed->deleteLater();
    }
}

// ---- hover

void TimelineView::mouseMovedAction(const TimelineMouseEvent& event)
{
    if (!m_arrDragfligViews.isEmpty()) {
        return;
    }
    ClipView* hovered = nullptr;
    for (ClipView* clip : alive(m_arrClipViews)) {
        QWidget* track = clip->parentWidget();
        const bool inside = track && clip->geometry().contains(track->mapFromGlobal(event.globalPosition).toPoint());
        if (!hovered && inside && clip->focus()) {
            hovered = clip;
            clip->mouseMovedAction(event);
        } else {
            clip->setDragType(0);
        }
    }
    if (!hovered) {
        setCursor(Qt::ArrowCursor);
    }
}

void TimelineView::leaveEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

// ---- moving

QList<DragFlagView*> TimelineView::arrDragfligViews() const
{
    return alive(m_arrDragfligViews);
}

// Returns just flags that have a mark view, which lets callers use markDstView without a null
// test.
QList<DragFlagView*> TimelineView::dragFlagViewsOfTrackType(int64_t trackType, int trackIndex) const
{
    QList<DragFlagView*> flags;
    for (DragFlagView* flag : arrDragfligViews()) {
        if (flag->trackType() == trackType && flag->pipTrackIndex() == trackIndex && flag->markDstView()) {
            flags.append(flag);
        }
    }
    return flags;
}

// Starts a move by laying a drag flag over each focused clip and recording the start positions and
// times that later steps measure from. Expects no flags from an earlier move, as the new ones are
// appended and the first is recognised by the list's size.
void TimelineView::clipViewMovingDidStarted()
{
    m_minPosVideoDragView = nullptr;
    m_minPosOtherDragView = nullptr;
    m_firstMovingClip = nullptr;
    m_otherMovingClip = nullptr;
    m_minMouseMoveOffset = -1;
    for (ClipView* clip : alive(m_arrClipViews)) {
        if (!clip->focus()) {
            continue;
        }
        const QRectF rect = frameInTimeline(clip);
        auto* flag = new DragFlagView(this);
        setFrame(flag, rect);
        flag->setOrignPoint(rect.topLeft());
        flag->setOrignSize(rect.size());
        flag->setDragFlagType(DragFlagView::kMoveFlag);
        flag->setTrackType(clip->trackType());
        flag->setPipTrackIndex(clip->piptrackIndex());
        // The mark has no parent yet; flushClipViewsToMarkDstStatus attaches it when the preview
        // is shown. Until then its geometry just stores the x position and width.
        if (isMainTrack(clip->trackType())) {
            auto* mark = new MarkDstView;
            mark->setGeometry(flag->geometry());
            flag->setMarkDstView(mark);
        }
        m_arrDragfligViews.append(flag);
        flag->show();
        flag->raise();
        // Holds the first flag whatever its track type, while m_minPosOtherDragView below holds
        // the leftmost flag outside the main tracks.
        if (!m_minPosVideoDragView) {
            m_minPosVideoDragView = flag;
            m_firstMovingClip = clip;
        }
        if (!isMainTrack(clip->trackType()) &&
            (!m_minPosOtherDragView || rect.x() < frameOf(m_minPosOtherDragView).x())) {
            m_minPosOtherDragView = flag;
            m_otherMovingClip = clip;
        }
        m_minMouseMoveOffset =
            m_arrDragfligViews.size() == 1 ? int(rect.x()) : std::min(m_minMouseMoveOffset, int(rect.x()));
    }
    if (m_delegate) {
        m_startMovingTime = m_delegate->timeOfClipView(
            m_otherMovingClip, m_minPosOtherDragView ? int(frameOf(m_minPosOtherDragView).x()) : 0, nullptr);
    }
    // The smallest x, negated, is the offset that brings the leftmost clip to x 0: clips at 120
    // and 300 give -120.
    m_minMouseMoveOffset = -m_minMouseMoveOffset;
    if (m_delegate && m_firstMovingClip) {
        m_startVideoTrackClipsMovingTime =
            m_delegate->timeOfClipView(m_firstMovingClip, int(frameOf(m_firstMovingClip).x()), nullptr);
    }
    // Flags on main tracks get packed origins, and their marks move along so both agree on x. The
    // other flags keep the origin of their clip.
    const QList<DragFlagView*> flags = arrDragfligViews();
    const QList<double> origins = TimelineViewGeometry::packedFlagOrigins(flagGeometry(flags));
    for (qsizetype i = 0; i < flags.size(); ++i) {
        DragFlagView* flag = flags[i];
        if (!isMainTrack(flag->trackType())) {
            continue;
        }
        flag->setOrignPoint(QPointF(origins[i], flag->orignPoint().y()));
        if (MarkDstView* mark = flag->markDstView()) {
            mark->move(int(origins[i]), mark->y());
        }
    }
}

// Undoes the insertion preview: marks are detached and clips return to their original rectangles.
void TimelineView::resetClipViewsToOriginPoint()
{
    if (m_glides) {
        // A running glide would overwrite the geometry set below, so the animations end first.
        m_glides->stop();
        delete m_glides.data();
    }
    for (DragFlagView* flag : arrDragfligViews()) {
        if (MarkDstView* mark = flag->markDstView()) {
            mark->hide();
            mark->setParent(nullptr);
        }
    }
    for (ClipView* clip : alive(m_arrClipViews)) {
        if (clip->parentWidget()) {
            setFrame(clip, clip->orignRect());
        }
    }
}

// One step of a move. The preview is cleared before the flags are placed, and restarting the
// single-shot timer postpones the next preview until no step has come for the whole delay.
void TimelineView::clipViewsMoving()
{
    resetClipViewsToOriginPoint();
    flushDraggingMovingClipViews();
    m_flushMarkTimer.start();
    timelineViewScroll();
}

// Places the flags for the current pointer. It also runs from the scroll timer, when the pointer
// stands still but the content moves.
void TimelineView::flushDraggingMovingClipViews()
{
    const QList<DragFlagView*> flags = arrDragfligViews();
    for (DragFlagView* flag : flags) {
        flag->raise();
    }
    QList<QRectF> others;
    for (ClipView* clip : alive(m_arrClipViews)) {
        if (clip != m_mouseDownClipView) {
            others.append(clip->orignRect());
        }
    }
    const int step = m_delegate ? m_delegate->minMovingOffsetDistance() : 0;
    const auto geometry = flagGeometry(flags);
    const TimelineViewGeometry::DragPoints points = TimelineViewGeometry::sortCurrentDraggingPoint(
        {m_mouseDownPoint.x(), m_curMousePoint.x()}, m_minMouseMoveOffset, step, geometry, others);
    // The adjusted points are stored, so the next step continues from them rather than from the
    // raw press position.
    m_mouseDownPoint.setX(points.mouseDownX);
    m_curMousePoint.setX(points.currentX);
    const int trackEnd = m_delegate ? m_delegate->videoTrackLengthPixel() : 0;
    const int dx =
        TimelineViewGeometry::flagsOffset(int(m_curMousePoint.x() - m_mouseDownPoint.x()), geometry, trackEnd);
    for (DragFlagView* flag : flags) {
        // Measured from the origin point and not from the present frame, so repeated calls with
        // the same pointer don't add up.
        setFrame(flag, QRectF(flag->orignPoint().x() + dx, flag->orignPoint().y(), flag->width(), flag->height()));
        flag->show();
    }
    setCursor(TimelineCursors::sliceCursor(TimelineCursors::kDragMove));
}

// Shows where the dragged clips would land: on the main tracks, clips from the insertion index on
// glide aside and the marks fill the gap. Tracks without marked flags send their clips back to
// their original places.
void TimelineView::flushClipViewsToMarkDstStatus()
{
    if (m_glides) {
        m_glides->stop();
        delete m_glides.data();
    }
    auto* glides = new QParallelAnimationGroup(this);
    m_glides = glides;
    auto glide = [glides](ClipView* clip, QPointF unflippedOrigin) {
        QWidget* track = clip->parentWidget();
        if (!track) {
            return;
        }
        // The animation works on Qt geometry, so the bottom-left target is flipped within the
        // track.
        const QRect target = Geometry::flipped(QRectF(unflippedOrigin, clip->size()), track->height()).toRect();
        auto* animation = new QPropertyAnimation(clip, "geometry", glides);
        animation->setDuration(kGlideMs);
        animation->setEndValue(target);
        glides->addAnimation(animation);
    };
    for (TrackView* track : alive(m_arrTrackViews)) {
        if (!isMainTrack(track->trackType())) {
            continue;
        }
        const QList<DragFlagView*> flags = dragFlagViewsOfTrackType(track->trackType(), track->trackIndex());
        const QList<ClipView*> clips = clipViewsOfTrackType(track->trackType(), track->trackIndex());
        if (flags.isEmpty()) {
            for (ClipView* clip : clips) {
                glide(clip, clip->orignRect().topLeft());
            }
            continue;
        }
        QList<QRectF> flagFrames;
        for (DragFlagView* flag : flags) {
            flagFrames.append(frameOf(flag));
        }
        QList<QRectF> clipRects;
        for (ClipView* clip : clips) {
            clipRects.append(QRectF(clip->orignRect().topLeft(), QSizeF(clip->width(), clip->orignRect().height())));
        }
        const TimelineViewGeometry::Insertion insertion = TimelineViewGeometry::insertionPoint(flagFrames, clipRects);
        for (qsizetype i = 0; i < clips.size(); ++i) {
            // With insertion index 1 and a shift of 80, clips at 0, 100 and 200 go to 0, 180 and
            // 280. A negative index moves none.
            const bool aside = insertion.insertIndex >= 0 && i >= insertion.insertIndex;
            glide(clips[i], clips[i]->orignRect().topLeft() + QPointF(aside ? insertion.shift : 0, 0));
        }
        MarkDstView* firstMark = flags.first()->markDstView();
        // Taken before the loop moves the first mark. Marks at 100 and 160 with the insertion at
        // 40 give -60, so they land at 40 and 100 and keep their spacing.
        const double delta = insertion.left - firstMark->geometry().x();
        for (DragFlagView* flag : flags) {
            MarkDstView* mark = flag->markDstView();
            const QRectF flagFrame = frameOf(flag);
            const QRect markGeometry = mark->geometry();
            // The parent is set before setFrame, which converts with the parent's height, and
            // before show, since a change of parent hides the widget.
            if (mark->parentWidget() != flag->parentWidget()) {
                mark->setParent(flag->parentWidget());
            }
            setFrame(mark, QRectF(markGeometry.x() + delta, flagFrame.y(), markGeometry.width(), flagFrame.height()));
            mark->show();
        }
    }
    glides->start(QAbstractAnimation::DeleteWhenStopped);
}

// The signed time between the start of the move and the flag's present place: 2000 at the start
// and 3500 now give 1500. The leftmost flag outside the main tracks takes precedence over the
// first flag; without a delegate or flags the result is 0.
int64_t TimelineView::dragViewMoveOffsetDistanceTime()
{
    if (!m_delegate) {
        return 0;
    }
    if (m_minPosOtherDragView) {
        m_curMovingTime = m_delegate->timeOfClipView(nullptr, int(frameOf(m_minPosOtherDragView).x()), nullptr);
        return m_curMovingTime - m_startMovingTime;
    }
    if (m_minPosVideoDragView) {
        m_curVideoTrackClipsMovingTime =
            m_delegate->timeOfClipView(nullptr, int(frameOf(m_minPosVideoDragView).x()), nullptr);
        return m_curVideoTrackClipsMovingTime - m_startVideoTrackClipsMovingTime;
    }
    return 0;
}

void TimelineView::removeDraggingFlagViews()
{
    for (DragFlagView* flag : arrDragfligViews()) {
        delete flag; // and its mark view
    }
    m_arrDragfligViews.clear();
    m_minPosVideoDragView = nullptr;
    m_minPosOtherDragView = nullptr;
}

void TimelineView::clipViewsMovingDidEnded()
{
    // A preview still pending would otherwise start new glides after the flags are gone.
    m_flushMarkTimer.stop();
    stopAutoScroll();
    removeDraggingFlagViews();
    releasePressedClip();
}

// ---- automatic scrolling

QScrollArea* TimelineView::enclosingScrollArea() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            return area;
        }
    }
    return nullptr;
}

// Direction -1 makes a timer call do nothing, in keeping with the default case of
// timerToAutoScrollTimelineView.
void TimelineView::stopAutoScroll()
{
    m_timerScrollTimelineView.stop();
    m_scrollDirection = -1;
    m_scrollSpeed = 0;
}

// Starts, adjusts or stops the automatic scrolling from where the pointer stands in the window.
// Pointer and scroll area are given in bottom-left coordinates, as the zone calculation receives
// them.
void TimelineView::timelineViewScroll()
{
    QScrollArea* area = enclosingScrollArea();
    QWidget* win = window();
    if (!area || !win || win == this) {
        stopAutoScroll();
        return;
    }
    const double windowHeight = win->height();
    const QPointF pointer = Geometry::flipped(QPointF(win->mapFromGlobal(QCursor::pos())), windowHeight);
    QWidget* areaParent = area->parentWidget() ? area->parentWidget() : area;
    // The point at the parent's full height is its lower left corner.
    const QPointF parentOrigin =
        Geometry::flipped(QPointF(areaParent->mapTo(win, QPoint(0, areaParent->height()))), windowHeight);
    const QRectF scrollFrame = area->parentWidget() ? frameOf(area) : QRectF(area->geometry());
    const TimelineViewGeometry::AutoScroll scroll = TimelineViewGeometry::autoScrollZone(
        pointer, win->size(), parentOrigin, TimelineFrames::unflippedVisibleRectOf(this), scrollFrame, size());
    if (scroll.direction < 0) {
        stopAutoScroll();
        return;
    }
    m_scrollDirection = scroll.direction;
    m_scrollSpeed = scroll.speed;
    // A running timer is left alone, because restarting it at each drag step would keep putting
    // off its next tick.
    if (!m_timerScrollTimelineView.isActive()) {
        m_timerScrollTimelineView.start();
    }
}

// Scrolls so that the given bottom-left point becomes the lower left corner of the visible part.
// Scroll bars count from the top: in a view 600 high with 200 visible, y 100 gives 600 - 300 =
// 300. Qt limits the values to the bars' range.
void TimelineView::scrollPoint(QPointF unflippedOrigin)
{
    QScrollArea* area = enclosingScrollArea();
    if (!area) {
        return;
    }
    const QRectF visible = TimelineFrames::unflippedVisibleRectOf(this);
    area->horizontalScrollBar()->setValue(int(unflippedOrigin.x()));
    area->verticalScrollBar()->setValue(int(height() - (unflippedOrigin.y() + visible.height())));
}

// One scroll tick: 0 goes left, 1 right, 2 up and 3 down. The stored pointer moves by the same
// amount, as the content slides beneath a resting mouse, and is clamped to the view: x 400 plus 10
// in a width of 405 becomes 405.
void TimelineView::timerToAutoScrollTimelineView()
{
    QRectF visible = TimelineFrames::unflippedVisibleRectOf(this);
    switch (m_scrollDirection) {
    case 0:
        visible.translate(-m_scrollSpeed, 0);
        m_curMousePoint.setX(std::clamp(m_curMousePoint.x() - m_scrollSpeed, 0.0, double(width())));
        break;
    case 1:
        visible.translate(m_scrollSpeed, 0);
        m_curMousePoint.setX(std::clamp(m_curMousePoint.x() + m_scrollSpeed, 0.0, double(width())));
        break;
    case 2:
        visible.translate(0, m_scrollSpeed);
        m_curMousePoint.setY(std::clamp(m_curMousePoint.y() + m_scrollSpeed, 0.0, double(height())));
        break;
    case 3:
        visible.translate(0, -m_scrollSpeed);
        m_curMousePoint.setY(std::clamp(m_curMousePoint.y() - m_scrollSpeed, 0.0, double(height())));
        break;
    default:
        return;
    }
    // topLeft is the corner with the smaller y, which in these coordinates is the lower left.
    scrollPoint(visible.topLeft());
    if (!m_arrDragfligViews.isEmpty()) {
        flushDraggingMovingClipViews();
    }
}

// ---- scrolling, keys and menus

void TimelineView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QScrollArea* area = enclosingScrollArea();
    if (!area || area == m_scrollArea) {
        return;
    }
    m_scrollArea = area;
    auto report = [this] {
        if (m_scrollArea) {
            adjustScroll(TimelineFrames::unflippedVisibleRectOf(this));
        }
    };
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, report);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, report);
}

// Reports the visible part to the delegate and returns the rectangle unchanged.
QRectF TimelineView::adjustScroll(const QRectF& proposedVisibleRect)
{
    if (m_delegate) {
        m_delegate->timelineViewScrolled(proposedVisibleRect);
    }
    return proposedVisibleRect;
}

void TimelineView::keyPressEvent(QKeyEvent* event)
{
    if (canOperation() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        // The cast gives null for a null delegate as well, so the test below covers both before
        // m_delegate is used. A key that isn't handled goes to the base class.
        auto* deleting = dynamic_cast<TimelineDeleteDelegate*>(m_delegate);
        if (deleting && m_delegate->isPermitDelete()) {
            deleting->deleteFocusClips();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TimelineView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!canOperation()) {
        QWidget::contextMenuEvent(event);
        return;
    }
    const TimelineMouseEvent request{QPointF(event->globalPos()), 1, event->modifiers()};
    for (ClipView* clip : alive(m_arrClipViews)) {
        QWidget* track = clip->parentWidget();
        // Clip geometry is relative to the track, so the pointer is mapped into the track first.
        // The first match ends the search.
        if (track && clip->geometry().contains(track->mapFromGlobal(event->globalPos()))) {
            clip->menuForEvent(request);
            break;
        }
    }
    // No menu is shown: the request only moves the focus.
    event->accept();
}
