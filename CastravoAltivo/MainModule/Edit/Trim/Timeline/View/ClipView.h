#pragma once

#include "ClipViewGeometry.h"
#include "TimelineMouseEvent.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>

class ClipViewDelegate;
class DragFlagView;
class QMenu;

// One clip in a track view of the timeline: its ground and title, with the tiles or the waveform
// painted by the delegate. Takes the presses the timeline view offers it (the view itself leaves
// the mouse to the timeline view): modifier clicks ask for focus, a drag in a trim zone runs a
// trim with a preview flag and edge snapping, any other drag starts a move that the timeline
// view carries out. Top-left coordinates; its frame is in the track view's bottom-left ones.
// GUI thread.
class ClipView : public QWidget {
    Q_OBJECT
public:
    explicit ClipView(QWidget* parent = nullptr);
    ~ClipView() override;

    // Not owned; clears with nullptr.
    void setDelegate(ClipViewDelegate* delegate) { m_delegate = delegate; }
    ClipViewDelegate* delegate() const { return m_delegate; }

    using QWidget::setFocus;
    bool focus() const { return m_focus; }
    void setFocus(bool focus);
    int dragType() const { return m_dragType; }
    void setDragType(int type) { m_dragType = type; }
    int64_t clipType() const { return m_clipType; }
    void setClipType(int64_t type);
    int64_t trackType() const { return m_trackType; }
    void setTrackType(int64_t type);
    int clipIndex() const { return m_clipIndex; }
    void setClipIndex(int index);
    int piptrackIndex() const { return m_piptrackIndex; }
    void setPiptrackIndex(int index) { m_piptrackIndex = index; }
    QImage imgThumb() const { return m_imgThumb; }
    void setImgThumb(const QImage& image) { m_imgThumb = image; }
    int minLeftTrimPixel() const { return m_minLeftTrimPixel; }
    void setMinLeftTrimPixel(int pixels) { m_minLeftTrimPixel = pixels; }
    int maxRigthTrimPixel() const { return m_maxRigthTrimPixel; }
    void setMaxRigthTrimPixel(int pixels) { m_maxRigthTrimPixel = pixels; }
    // The frame when the clips were last laid out (track view's bottom-left coordinates).
    QRectF orignRect() const { return m_orignRect; }
    void setOrignRect(const QRectF& rect) { m_orignRect = rect; }
    int64_t curTrimmingTime() const { return m_curTrimmingTime; }
    QString strName() const { return m_strName; }
    void setStrName(const QString& name) { m_strName = name; }
    int64_t startPos() const { return m_startPos; }
    void setStartPos(int64_t ms) { m_startPos = ms; }
    int64_t endPos() const { return m_endPos; }
    void setEndPos(int64_t ms) { m_endPos = ms; }
    bool isShiftKeyDown() const { return m_isShiftKeyDown; }
    bool isCommondKeyDown() const { return m_isCommondKeyDown; }
    bool isMouseDown() const { return m_isMouseDown; }
    bool isMouseDragging() const { return m_isMouseDragging; }
    bool clipIsTrimming() const;
    DragFlagView* dragTrimmingView() const;
    // "Segment n", n counting from 1.
    QString segmentName() const;
    QRectF acceptLeftTrimArea() const;
    QRectF acceptRightTrimArea() const;

    // From the timeline view: a press (true when the view takes it), its drags and release, and
    // pointer moves.
    bool mouseDownAction(const TimelineMouseEvent& event);
    void mouseDraggedAction(const TimelineMouseEvent& event);
    void mouseUpAction(const TimelineMouseEvent& event);
    void mouseMovedAction(const TimelineMouseEvent& event);
    // A context-menu request only changes the focus: there is no menu.
    QMenu* menuForEvent(const TimelineMouseEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool canOperation() const;
    bool isMainTrack() const { return m_trackType == 0 || m_trackType == 1; }
    void updateCursor();
    bool canAcceptClipMoveAtPoint(QPointF pointInTrack);
    void clipViewTrimming();
    void sortCurrentDraggingPoint();
    ClipViewGeometry::TrimDistance leftOrRightTrimDistance();
    QRectF leftOrRightTrimRect();
    void focusOnlySelf();

    ClipViewDelegate* m_delegate = nullptr;
    bool m_focus = false;
    int m_dragType = ClipViewGeometry::DragTypeNone;
    int64_t m_clipType = 0;
    int64_t m_trackType = 0;
    int m_clipIndex = 0;
    int m_piptrackIndex = 0;
    QImage m_imgThumb;
    int m_minLeftTrimPixel = 0;
    int m_maxRigthTrimPixel = 0;
    QRectF m_orignRect;
    int64_t m_curTrimmingTime = 0;
    QString m_strName;
    int64_t m_startPos = 0;
    int64_t m_endPos = 0;
    bool m_isShiftKeyDown = false;
    bool m_isCommondKeyDown = false;
    bool m_isMouseDown = false;
    bool m_isMouseDownToChageFocus = false;
    bool m_isMouseDragging = false;
    QPointer<DragFlagView> m_dragTrimmingView;
    QPointF m_curMousePointInTrackView; // bottom-left coordinates, x whole
};
