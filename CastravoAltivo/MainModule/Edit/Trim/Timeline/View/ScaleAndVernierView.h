#pragma once

#include "MainModule/Edit/Trim/Timeline/Model/TimelineRuler.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class ScaleAndVernierViewDelegate;

// The time scale above the timeline: marks and labels for the zoom, the playhead knob, a click or
// knob drag that moves the playhead and a drag elsewhere that zooms. It owns the ruler through
// which the whole timeline converts times and pixels. A time lies at the ruler's pixel plus the
// margin (half the knob). Its origin is at the bottom left (the drawing rules are given so).
// Presses run as press → move → release; the zoom is reported 2 ms after the last zoom drag
// event. GUI thread.
class ScaleAndVernierView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kStartZoom = 304;
    static constexpr int kZoomReportDelayMs = 2;
    // mouseMoveType
    static constexpr int kZoomDrag = 0;
    static constexpr int kKnobDrag = 1;
    static constexpr int kPressNotDragged = 2;

    explicit ScaleAndVernierView(QWidget* parent = nullptr);
    ~ScaleAndVernierView() override;

    // Not owned; clears with nullptr.
    void setDelegate(ScaleAndVernierViewDelegate* delegate) { m_delegate = delegate; }
    ScaleAndVernierViewDelegate* delegate() const { return m_delegate; }

    TimelineRuler& timeLineRuler() { return m_timeLineRuler; }
    const TimelineRuler& timeLineRuler() const { return m_timeLineRuler; }
    void setTimeLineRuler(const TimelineRuler& ruler) { m_timeLineRuler = ruler; }
    double zoom() const { return m_zoom; }
    double limitMaxZoom() const { return m_limitMaxZoom; }
    void setLimitMaxZoom(double zoom) { m_limitMaxZoom = zoom; }
    double limitMinZoom() const { return m_limitMinZoom; }
    void setLimitMinZoom(double zoom) { m_limitMinZoom = zoom; }

    // Refuses zooms outside 0 to 780 and outside the limits.
    void changeZoom(double zoom);
    void setCurrentTime(int64_t ms);
    int vernierPosition() const { return m_vernierPos; }
    int64_t vernierTime() const { return m_currentTime; }
    int leftOrRightMargin() const { return m_leftAndRightMargin; }
    bool isMouseDraggingVernier() const { return m_isMouseDraggingVernier; }
    int mouseMoveType() const { return m_mouseMoveType; }
    // The tick times of the last drawing.
    const QList<int64_t>& xCoordinateArr() const { return m_xCoordinateArr; }
    // The pixel less its remainder modulo the delegate's step (none or 0: unchanged).
    int sortVernierPosition(int pixel) const;
    // Scrolls the enclosing scroll area so the rectangle, widened by both margins, shows; false
    // without one or when nothing moved.
    bool scrollRectToVisible(const QRectF& rect);

    void setZoomReportDelayMs(int ms) { m_zoomReport.setInterval(ms); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointF unflipped(QPointF qtPoint) const;
    QRectF visibleRect() const; // bottom-left coordinates
    QSizeF knobSize() const;
    void drawTimeString(QPainter& painter, int64_t ms, int index, const QRectF& visible);
    void moveVernierTo(QPointF point);
    void zoomDrag(QPointF scaleQtPoint, QPointF point);
    void performTimelineScaledChanged();
    void updateHoverCursor(QPointF point, bool entering);

    ScaleAndVernierViewDelegate* m_delegate = nullptr;
    TimelineRuler m_timeLineRuler{kStartZoom};
    QImage m_vernierBtn;
    double m_zoom = kStartZoom;
    double m_limitMaxZoom = TimelineRuler::kMaxZoom;
    double m_limitMinZoom = 0;
    int64_t m_currentTime = 0;
    int m_vernierPos = 0;
    int m_leftAndRightMargin = 0;
    int m_mouseMoveType = kPressNotDragged;
    bool m_pressed = false;
    QPointF m_mouseDownPoint;
    int64_t m_mouseDownTime = 0;
    int64_t m_startTime = 0;
    float m_relativePosition = 0;
    int m_maxPixel = 0;
    int m_minPixel = 0;
    QList<int64_t> m_xCoordinateArr;
    bool m_isMouseDraggingVernier = false;
    // The pending zoom report.
    QPointF m_preVerniePos;
    float m_preRelaivePosition = 0;
    QTimer m_zoomReport;
};
