#pragma once

#include "TimelineMouseEvent.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class ClipView;
class DragFlagView;
class QParallelAnimationGroup;
class QScrollArea;
class SeekTimePositionView;
class TimelineViewDelegate;
class TrackView;

// The timeline's document view: the track views stacked from the top, their clip views, and the
// playhead line above them. It takes every press, drag and pointer move over the timeline (its
// children leave the mouse to it) and runs what spans several clips: the press → drag → release
// state machine with its 10 px threshold, the rubber band, moves with drag flags, the insertion
// preview and automatic scrolling, the Delete key and the route of context-menu requests. It
// keeps no timeline data; its delegate, the timeline controller, builds the track and clip views
// and applies finished gestures. Its origin is at the bottom left (layout rules are given so);
// children are placed through TimelineFrames. GUI thread.
class TimelineView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDragThreshold = 10;
    static constexpr int kInsertionPreviewDelayMs = 500;
    static constexpr int kAutoScrollIntervalMs = 50;
    static constexpr int kGlideMs = 100;

    explicit TimelineView(QWidget* parent = nullptr);
    ~TimelineView() override;

    // Not owned; clears with nullptr.
    void setDelegate(TimelineViewDelegate* delegate) { m_delegate = delegate; }
    TimelineViewDelegate* delegate() const { return m_delegate; }

    // The view owns the track views it is given and deletes the ones it replaces (with their
    // clip views); flushViews adds them.
    void setArrTrackViews(const QList<TrackView*>& trackViews);
    QList<TrackView*> arrTrackViews() const;
    // Clip views lie in the track views (their parents). Replaced ones are deleted, except the
    // pressed one, which the view keeps until the press ends.
    void setArrClipViews(const QList<ClipView*>& clipViews);
    QList<ClipView*> arrClipViews() const;
    QList<ClipView*> clipViewsOfTrackType(int64_t trackType, int trackIndex) const;

    void flushViews();
    void sortTrackViewsFrameSize();
    void sortTrackViewsFrameWithTimelineViewSize();
    int caluTimelineHeightWithTrackViews() const;
    int minHeight() const { return m_minHeight; }
    void setMinHeight(int height) { m_minHeight = height; }
    SeekTimePositionView* seekPositionView() const { return m_seekPositionView; }

    // The move, driven by the controller from the pressed clip view's drags.
    void clipViewMovingDidStarted();
    void clipViewsMoving();
    void clipViewsMovingDidEnded();
    int64_t dragViewMoveOffsetDistanceTime();
    QList<DragFlagView*> arrDragfligViews() const;
    QList<DragFlagView*> dragFlagViewsOfTrackType(int64_t trackType, int trackIndex) const;

    // Hover: the focused clip view under the pointer picks its zone and cursor.
    void mouseMovedAction(const TimelineMouseEvent& event);

    // The rubber band in the view's bottom-left coordinates; null when none.
    QRectF draggingRect() const { return m_draggingRect; }
    int scrollDirection() const { return m_scrollDirection; }
    int scrollSpeed() const { return m_scrollSpeed; }
    bool isAutoScrolling() const { return m_timerScrollTimelineView.isActive(); }
    QColor backgroundColor() const { return m_backgroundColor; }

    // The delays are the system's; tests shorten them.
    void setInsertionPreviewDelayMs(int ms) { m_flushMarkTimer.setInterval(ms); }
    void setAutoScrollIntervalMs(int ms) { m_timerScrollTimelineView.setInterval(ms); }

    // Asks the delegate before the visible part changes; answers `proposedVisibleRect` unchanged.
    QRectF adjustScroll(const QRectF& proposedVisibleRect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class PressState { Idle, Pressed, Dragging };

    bool canOperation() const;
    void mouseDown(const TimelineMouseEvent& event);
    void mouseDraggedAcction(const TimelineMouseEvent& event);
    void mouseUpAcction(const TimelineMouseEvent& event);
    void rubberBandDrag();
    void resetClipViewsToOriginPoint();
    void flushDraggingMovingClipViews();
    void flushClipViewsToMarkDstStatus();
    void timelineViewScroll();
    void timerToAutoScrollTimelineView();
    void stopAutoScroll();
    void removeDraggingFlagViews();
    void releasePressedClip();
    // Keeps the pressed clip view alive while its track or list is replaced.
    void keepPressedClip(const QWidget* goingAway);
    QScrollArea* enclosingScrollArea() const;
    void scrollPoint(QPointF unflippedOrigin);
    void stackTracks(bool add);

    struct TrackClips {
        QPointer<TrackView> track;
        QList<QPointer<ClipView>> clips;
    };

    TimelineViewDelegate* m_delegate = nullptr;
    int m_minHeight = 0;
    QList<QPointer<TrackView>> m_arrTrackViews;
    QList<QPointer<ClipView>> m_arrClipViews;
    QList<TrackClips> m_arrClipViewsOfTracks;
    QList<QPointer<DragFlagView>> m_arrDragfligViews;
    SeekTimePositionView* m_seekPositionView = nullptr;
    QColor m_backgroundColor;
    QRectF m_draggingRect;
    QPointF m_mouseDownPoint; // bottom-left coordinates
    QPointF m_curMousePoint;
    bool m_isMouseDownOnClip = false;
    QPointer<ClipView> m_mouseDownClipView;
    PressState m_pressState = PressState::Idle;
    int m_minMouseMoveOffset = -1;
    int64_t m_startMovingTime = 0;
    int64_t m_curMovingTime = 0;
    int64_t m_startVideoTrackClipsMovingTime = 0;
    int64_t m_curVideoTrackClipsMovingTime = 0;
    QPointer<DragFlagView> m_minPosVideoDragView;
    QPointer<DragFlagView> m_minPosOtherDragView;
    QPointer<ClipView> m_firstMovingClip;
    QPointer<ClipView> m_otherMovingClip;
    QTimer m_flushMarkTimer;
    QTimer m_timerScrollTimelineView;
    QPointer<QParallelAnimationGroup> m_glides;
    int m_scrollSpeed = 0;
    int m_scrollDirection = -1;
    QPointer<QScrollArea> m_scrollArea;
};
