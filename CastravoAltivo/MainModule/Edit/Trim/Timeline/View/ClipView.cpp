/*
 * Paints one timeline clip and turns the presses, drags and releases handed to it into focus,
 * trim, move and seek requests to its delegate. Hovering over a focused clip picks the drag type,
 * and a later drag acts on that choice, so pointer moves have to arrive before a trim can start.
 * During a trim each drag step snaps the pointer, limits the distance, places a preview flag and
 * seeks the player; the clip's own frame stays as it is until the delegate hears of the release.
 */
#include "ClipView.h"

#include "ClipViewDelegate.h"
#include "DragFlagView.h"
#include "TimelineCursors.h"
#include "TimelineDeleteDelegate.h"
#include "TimelineFrames.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/UIManager.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

using namespace ClipViewGeometry;

namespace {

const QColor kGround(51, 49, 49);
const QColor kOutline(45, 42, 42);
constexpr QSizeF kThumbSize(79, 49);

} // namespace

ClipView::ClipView(QWidget* parent) : QWidget(parent)
{
    // The timeline view takes every press and pointer move and offers them to its clip views.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::ClickFocus);
}

// The flag is a child of the timeline, so it would outlive this view. If the timeline went first,
// the guarded pointer is null and the delete does nothing.
ClipView::~ClipView()
{
    delete m_dragTrimmingView.data();
}

// The preview flag doubles as the trimming state: it exists from the first trim step until the
// release.
bool ClipView::clipIsTrimming() const
{
    return m_dragTrimmingView;
}

DragFlagView* ClipView::dragTrimmingView() const
{
    return m_dragTrimmingView;
}

// Marks the clip as selected and repaints it; keyboard focus is left to the inherited overloads.
void ClipView::setFocus(bool focus)
{
    m_focus = focus;
    update();
}

void ClipView::setClipType(int64_t type)
{
    m_clipType = type;
    update();
}

void ClipView::setTrackType(int64_t type)
{
    m_trackType = type;
    update();
}

void ClipView::setClipIndex(int index)
{
    m_clipIndex = index;
    update();
}

QString ClipView::segmentName() const
{
    return QStringLiteral("%1 %2").arg(QCoreApplication::translate("ClipView", "Segment")).arg(m_clipIndex + 1);
}

QRectF ClipView::acceptLeftTrimArea() const
{
    return ClipViewGeometry::acceptLeftTrimArea(size());
}

QRectF ClipView::acceptRightTrimArea() const
{
    return ClipViewGeometry::acceptRightTrimArea(size());
}

// Without a delegate nothing can object, so the answer is yes.
bool ClipView::canOperation() const
{
    return !m_delegate || m_delegate->isAcceptKeyDown();
}

void ClipView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF visible = TimelineFrames::visibleRectOf(this);
    const QRectF bounds(rect());
    const int minWidth = isMainTrack() ? 15 : 7;
    const QImage ground = m_focus ? UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-352_")) : QImage();
    if (!ground.isNull()) {
        // A clip this narrow gets the whole image squeezed into its width instead of the
        // three-part drawing with separate ends.
        if (width() <= minWidth) {
            painter.drawImage(QRectF(0, 0, width(), imagePointSize(ground).height()), ground);
        } else {
            drawImage3PartInVisibleRectOfViewBounds(painter, ground, true, visible, bounds);
        }
    } else {
        painter.fillRect(bounds, kGround);
        painter.setPen(kOutline);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    if (m_delegate && m_clipType == 0) {
        // Only the visible stretch is handed over, which spares the delegate from drawing tiles
        // out of sight. The content starts 24 pixels down and ends 12 above the bottom, so a view
        // 85 high leaves 49, the height of one tile.
        m_delegate->drawVideoClipView(this, painter, QRectF(visible.x(), 24, visible.width(), height() - 36),
                                      kThumbSize);
    } else if (m_delegate && m_clipType == 1) {
        // The inset is taken from the visible stretch, so it also applies where scrolling cuts the
        // clip off.
        const double inset = m_focus ? 8 : 4;
        m_delegate->drawAudioClipView(this, painter,
                                      QRectF(visible.x() + inset, 24, visible.width() - 2 * inset, height() - 36));
    }

    QRectF titleRect;
    if (m_clipType == 0 || (m_clipType == 1 && m_focus)) {
        titleRect = QRectF(8, 8, width() - 16, 16);
    } else if (m_clipType == 1) {
        titleRect = QRectF(4, 8, width() - 8, 16);
    }
    // Clips too narrow for the margins get no title: with the 8-pixel margins a width of 16 leaves
    // 0.
    if (titleRect.width() > 0) {
        QFont font = FontExtension::systemFontOfSize(11);
        painter.setFont(font);
        painter.setPen(ThemeColor::commonTextColor().color());
        const QString title = painter.fontMetrics().elidedText(segmentName(), Qt::ElideRight, int(titleRect.width()));
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    }
}

void ClipView::updateCursor()
{
    switch (m_dragType) {
    case DragTypeMove:
        TimelineCursors::setCursor(this, TimelineCursors::sliceCursor(TimelineCursors::kDragMove));
        break;
    case DragTypeLeftTrim:
        TimelineCursors::setCursor(this, TimelineCursors::sliceCursor(TimelineCursors::kLeftTrim));
        break;
    case DragTypeRightTrim:
        TimelineCursors::setCursor(this, TimelineCursors::sliceCursor(TimelineCursors::kRightTrim));
        break;
    default:
        TimelineCursors::setCursor(this, QCursor(Qt::ArrowCursor));
        break;
    }
}

// Sets the drag type that the next drag will use. An unfocused clip always ends up with none, so
// its trim zones work only after it has been focused and the pointer has moved over it again.
void ClipView::mouseMovedAction(const TimelineMouseEvent& event)
{
    const QPointF point = mapFromGlobal(event.globalPosition);
    if (m_focus && rect().contains(point.toPoint())) {
        m_dragType = dragTypeAt(point, size());
        updateCursor();
    } else {
        m_dragType = DragTypeNone;
    }
}

void ClipView::mouseMoveEvent(QMouseEvent* event)
{
    if (canOperation() && rect().contains(event->position().toPoint()) && m_delegate) {
        m_delegate->mouseMovedOnClipView(this, TimelineMouseEvent::from(*event));
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ClipView::leaveEvent(QEvent* event)
{
    if (m_focus && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_dragType = DragTypeNone;
        updateCursor();
    }
    QWidget::leaveEvent(event);
}

bool ClipView::mouseDownAction(const TimelineMouseEvent& event)
{
    // Cleared before the hit test, so a press elsewhere cannot leave an old focus change pending.
    m_isMouseDownToChageFocus = false;
    if (!QRectF(rect()).contains(mapFromGlobal(event.globalPosition))) {
        return false;
    }
    m_isMouseDown = true;
    m_isMouseDragging = false;
    if (event.clickCount >= 2) {
        // The cast gives null for a missing delegate as well, so the calls inside need no check of
        // their own. The clip is made the only focused one before editing starts, as the edit call
        // is not told which clip is meant.
        if (auto* editing = dynamic_cast<ClipViewEditDelegate*>(m_delegate)) {
            m_delegate->resetAllFocusClipViews();
            m_delegate->setViewNotResetPreFocusViews(this, true);
            editing->editSelectedClip(nullptr);
        }
        return true;
    }
    // The command key wins over shift; either asks the delegate at once.
    m_isCommondKeyDown = event.modifiers.testFlag(Qt::ControlModifier);
    m_isShiftKeyDown = !m_isCommondKeyDown && event.modifiers.testFlag(Qt::ShiftModifier);
    if (m_isCommondKeyDown || m_isShiftKeyDown) {
        if (m_delegate) {
            m_delegate->setFocusView(this);
        }
        return true;
    }
    // A press on a focused clip changes nothing yet, so the other focused clips keep their focus
    // if a move follows.
    if (m_focus) {
        return true;
    }
    if (m_delegate) {
        // Adds this clip to the focus at once and notes that the press did so; a following move or
        // the release settles what happens to the others.
        m_isMouseDownToChageFocus = true;
        m_delegate->setViewNotResetPreFocusViews(this, true);
    }
    return true;
}

void ClipView::focusOnlySelf()
{
    if (m_delegate) {
        m_delegate->resetAllFocusClipViews();
        m_delegate->setViewNotResetPreFocusViews(this, true);
    }
}

// On track type 0 the point must lie within this clip's frame, and a hit already sets the drag
// type to a move. Other track types accept any point and leave the type to the caller.
bool ClipView::canAcceptClipMoveAtPoint(QPointF pointInTrack)
{
    if (m_trackType != 0) {
        return true;
    }
    if (!TimelineFrames::frameOf(this).contains(pointInTrack)) {
        return false;
    }
    m_dragType = DragTypeMove;
    return true;
}

void ClipView::mouseDraggedAction(const TimelineMouseEvent& event)
{
    QWidget* track = parentWidget();
    QPointF point = track ? TimelineFrames::unflippedPointFromGlobal(track, event.globalPosition)
                          : mapFromGlobal(event.globalPosition);
    // Drops the fraction, so 120.7 becomes 120 and the later snapping works on whole pixels.
    point.setX(int(point.x()));
    m_curMousePointInTrackView = point;

    // No type was picked by hovering, as on a clip that was unfocused until this press, so the
    // drag can only become a move.
    if (m_dragType == DragTypeNone) {
        if (!canAcceptClipMoveAtPoint(point)) {
            return;
        }
        focusOnlySelf();
        m_dragType = DragTypeMove;
    }
    if (m_dragType == DragTypeLeftTrim || m_dragType == DragTypeRightTrim) {
        focusOnlySelf();
        clipViewTrimming();
        m_isMouseDragging = true;
        return;
    }
    if (m_dragType == DragTypeMove) {
        // The press had only added this clip to the focus. Now that a move has begun the others
        // lose theirs, once, so that just this clip is moved.
        if (m_isMouseDownToChageFocus) {
            focusOnlySelf();
            m_isMouseDownToChageFocus = false;
        }
        if (m_delegate) {
            m_delegate->clipViewsMoving();
        }
        m_isMouseDragging = true;
    }
}

// Pulls the pointer to a nearby clip edge and works out the time it stands for. It must run before
// the trim distance is measured, since that reads the adjusted point.
void ClipView::sortCurrentDraggingPoint()
{
    if (!m_delegate || (m_dragType != DragTypeLeftTrim && m_dragType != DragTypeRightTrim)) {
        return;
    }
    const std::optional<QList<ClipView*>> all = m_delegate->allClipViews();
    if (!all) {
        return;
    }
    QList<QRectF> frames;
    int ownIndex = -1;
    for (ClipView* view : *all) {
        if (view == this) {
            ownIndex = int(frames.size());
        }
        // A null view still gets an empty frame, so that indexes into the frames match those into
        // the delegate's list.
        frames.append(view ? TimelineFrames::frameOf(view) : QRectF());
    }
    // A view missing from the delegate's list is added at the end, which leaves the indexes of the
    // others valid.
    if (ownIndex < 0) {
        ownIndex = int(frames.size());
        frames.append(TimelineFrames::frameOf(this));
    }
    const int snap = std::max(m_delegate->minTrimmingOffsetDistance(), kSnapDistance);
    const TrimSnap hit = trimSnap(m_curMousePointInTrackView.x(), frames, ownIndex, snap);
    switch (hit.kind) {
    case TrimSnap::OtherClip:
        m_curMousePointInTrackView.setX(hit.x);
        m_curTrimmingTime = m_delegate->timeOfClipView(all->at(hit.index), int(hit.x), nullptr);
        break;
    case TrimSnap::OwnRightEdge:
        m_curMousePointInTrackView.setX(hit.x);
        m_curTrimmingTime = m_delegate->timeOfClipView(this, int(hit.x), nullptr);
        break;
    case TrimSnap::Free:
        m_curTrimmingTime = m_delegate->timeOfClipView(nullptr, int(m_curMousePointInTrackView.x()), nullptr);
        // Going from pixel to time and back puts the edge where that time is drawn, so the preview
        // and the trimming time agree even when a pixel spans many milliseconds.
        m_curMousePointInTrackView.setX(m_delegate->timeToPixel(m_curTrimmingTime));
        break;
    }
}

ClipViewGeometry::TrimDistance ClipView::leftOrRightTrimDistance()
{
    const int minWidth = m_delegate ? m_delegate->minTrimmingOffsetDistance() : 0;
    const TrimDistance distance = ClipViewGeometry::leftOrRightTrimDistance(m_dragType, m_curMousePointInTrackView.x(),
                                                                            TimelineFrames::frameOf(this), minWidth,
                                                                            m_minLeftTrimPixel, m_maxRigthTrimPixel);
    // The first step of a trim has no flag yet, so the blocked cursor can appear from the second
    // step on.
    if (distance.limited && m_dragTrimmingView) {
        TimelineCursors::setCursor(this, TimelineCursors::sliceCursor(TimelineCursors::kDisableTrim));
    } else {
        updateCursor();
    }
    return distance;
}

QRectF ClipView::leftOrRightTrimRect()
{
    // The distance is measured in the track view but applied to the frame in the timeline, where
    // the flag lives; being a difference, it needs no conversion.
    return ClipViewGeometry::leftOrRightTrimRect(m_dragType, TimelineFrames::frameInTimeline(this),
                                                 leftOrRightTrimDistance().distance);
}

void ClipView::clipViewTrimming()
{
    sortCurrentDraggingPoint();
    const QRectF trimmed = leftOrRightTrimRect();
    QWidget* timeline = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (!m_dragTrimmingView && timeline) {
        m_dragTrimmingView = new DragFlagView(timeline);
        m_dragTrimmingView->setDragFlagType(DragFlagView::kTrimPreview);
        m_dragTrimmingView->setTrackType(m_trackType);
        m_dragTrimmingView->show();
    }
    // Without a timeline to hold the flag there is no preview and no seeking.
    if (!m_dragTrimmingView) {
        return;
    }
    TimelineFrames::setFrame(m_dragTrimmingView, trimmed);
    m_dragTrimmingView->raise();
    if (m_delegate) {
        const QRectF frame = TimelineFrames::frameOf(m_dragTrimmingView);
        // Seeks to the edge being dragged: for a flag at x 100 and 50 wide, a left trim seeks to
        // 100 and a right trim to 150.
        m_delegate->clipViewTrimmingToSeekPlayer(m_dragType == DragTypeLeftTrim ? int(frame.x())
                                                                                : int(frame.x() + frame.width()));
    }
}

void ClipView::mouseUpAction(const TimelineMouseEvent& event)
{
    m_isMouseDown = false;
    bool trimEnded = false;
    if (m_dragTrimmingView) {
        // Deleting the flag first makes the clip count as no longer trimming when the delegate is
        // told. The trimming time stays readable for it.
        delete m_dragTrimmingView.data();
        if (m_delegate) {
            m_delegate->clipViewTrimmingDidEnded(this);
        }
        // The hovered type is used up; until the pointer moves over the clip again, a new drag
        // would be a move.
        m_dragType = DragTypeNone;
        trimEnded = true;
    }
    // A plain click, without a drag or a modifier key. If its press gave the clip focus, the
    // delegate is asked to settle the focus; on a clip that already had it, the player seeks to
    // the clicked place instead.
    if (!m_isMouseDragging && m_focus && !m_isShiftKeyDown && !m_isCommondKeyDown) {
        if (m_isMouseDownToChageFocus) {
            m_isMouseDownToChageFocus = false;
            if (m_delegate) {
                m_delegate->setFocusView(this);
            }
        } else if (!trimEnded && parentWidget()) {
            const double x = parentWidget()->mapFromGlobal(event.globalPosition).x();
            // The shift by 4 may not lead to a negative pixel: x 100 seeks to 96, while x 2 seeks
            // nowhere.
            if (int(x - 4) >= 0 && m_delegate) {
                m_delegate->clipViewTrimmingToSeekPlayer(int(x - 4));
            }
        }
    }
    m_isShiftKeyDown = false;
    m_isCommondKeyDown = false;
}

QMenu* ClipView::menuForEvent(const TimelineMouseEvent&)
{
    // A focused clip is left alone, so a request on one of several focused clips keeps them all
    // focused.
    if (canOperation() && !m_focus && m_delegate) {
        m_delegate->resetAllFocusClipViews();
        m_delegate->setViewNotResetPreFocusViews(this, true);
        m_delegate->clipViewsFocused(this);
    }
    return nullptr;
}

void ClipView::keyPressEvent(QKeyEvent* event)
{
    // The key counts as handled even when the delegate cannot delete, so it does not travel on to
    // the parent.
    if (canOperation() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        if (auto* deleting = dynamic_cast<TimelineDeleteDelegate*>(m_delegate)) {
            deleting->deleteFocusClips();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
