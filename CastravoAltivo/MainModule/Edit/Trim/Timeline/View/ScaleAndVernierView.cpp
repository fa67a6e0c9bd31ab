/*
 * Draws the time scale with its knob and turns mouse input into playhead moves and zoom changes
 * reported to the delegate. m_vernierPos is the knob's ruler pixel, without the left margin that
 * drawing adds, and m_timeLineRuler has to hold the same zoom as m_zoom. A press records reference
 * values and picks a mode, moves follow that mode, and the release finishes it. Knob drags and
 * plain clicks go through moveVernierTo, while other drags go through zoomDrag and reach the
 * delegate later, through the m_zoomReport timer.
 */
#include "ScaleAndVernierView.h"

#include "ScaleAndVernierGeometry.h"
#include "ScaleAndVernierViewDelegate.h"

#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Edit/Trim/Timeline/View/TimelineFrames.h"
#include "Platform/Geometry.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using namespace ScaleAndVernierGeometry;

ScaleAndVernierView::ScaleAndVernierView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    m_vernierBtn = UIManager::sliceNamedInMain(QStringLiteral("vernierBtn_new_"));
    // Must follow the image load, since the margin comes from the knob's width.
    m_leftAndRightMargin = ScaleAndVernierGeometry::leftOrRightMargin(knobSize().width());
    m_minPixel = m_leftAndRightMargin;
    m_zoomReport.setSingleShot(true);
    m_zoomReport.setInterval(kZoomReportDelayMs);
    connect(&m_zoomReport, &QTimer::timeout, this, &ScaleAndVernierView::performTimelineScaledChanged);
}

ScaleAndVernierView::~ScaleAndVernierView() = default;

QSizeF ScaleAndVernierView::knobSize() const
{
    return m_vernierBtn.isNull() ? QSizeF() : imagePointSize(m_vernierBtn);
}

QPointF ScaleAndVernierView::unflipped(QPointF qtPoint) const
{
    return Geometry::flipped(qtPoint, height());
}

QRectF ScaleAndVernierView::visibleRect() const
{
    return TimelineFrames::unflippedVisibleRectOf(this);
}

int ScaleAndVernierView::sortVernierPosition(int pixel) const
{
    // Rounds toward zero to a multiple of the step: 47 with step 5 gives 45. Without a delegate,
    // or with a step of 0 or less, the pixel stays as it is.
    const int step = m_delegate ? m_delegate->minOffSetDistOfVernierMoving() : 0;
    return step > 0 ? pixel - pixel % step : pixel;
}

void ScaleAndVernierView::setCurrentTime(int64_t ms)
{
    m_currentTime = ms;
    m_vernierPos = m_timeLineRuler.timeToPixel(ms);
    update();
}

void ScaleAndVernierView::changeZoom(double zoom)
{
    // A zoom outside the limits is dropped, not clamped, and nothing is reported.
    if (zoom > TimelineRuler::kMaxZoom || zoom < 0 || zoom > m_limitMaxZoom || zoom < m_limitMinZoom) {
        return;
    }
    const QRectF visible = visibleRect();
    // Must be read before setZoom, as the delegate is given the playhead's offset in the visible
    // part at the old zoom: pixel 300, margin 7 and visible x 100 give 193.
    const int old = m_timeLineRuler.timeToPixel(m_currentTime);
    m_zoom = zoom;
    m_timeLineRuler.setZoom(zoom);
    update();
    if (m_delegate) {
        m_vernierPos = sortVernierPosition(m_timeLineRuler.timeToPixel(m_currentTime));
        m_delegate->scaleZoomIsChange(QPointF(m_vernierPos, 0), float(old - (m_leftAndRightMargin + visible.x())));
    }
}

bool ScaleAndVernierView::scrollRectToVisible(const QRectF& rect)
{
    QScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget()) {
        area = qobject_cast<QScrollArea*>(w);
    }
    if (!area) {
        return false;
    }
    const QRectF wide(rect.x(), rect.y(), rect.width() + 2 * m_leftAndRightMargin, rect.height());
    const QRectF target = Geometry::flipped(wide, height());
    const int before = area->horizontalScrollBar()->value() + area->verticalScrollBar()->value();
    area->ensureVisible(int(target.center().x()), int(target.center().y()), int(target.width() / 2),
                        int(target.height() / 2));
    // False also results when the rectangle was already in view, not only without a scroll area.
    return area->horizontalScrollBar()->value() + area->verticalScrollBar()->value() != before;
}

// ---- drawing

void ScaleAndVernierView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF dirty = Geometry::flipped(QRectF(event->rect()), height());
    const QRectF visible = visibleRect();
    const double unit = m_timeLineRuler.rulerUnit();
    const int margin = m_leftAndRightMargin;
    const TimeRange range = drawnTimes(m_timeLineRuler, dirty);
    m_xCoordinateArr = tickTimes(range, m_timeLineRuler.timeUnit());

    // Lines are given in bottom-left coordinates: y = h - line y.
    const double h = height();
    QPainterPath lines;
    for (qsizetype i = 0; i < m_xCoordinateArr.size(); ++i) {
        const int64_t t = m_xCoordinateArr[i];
        // The list may start below range.first; that tick is not drawn but still counts in the
        // index used for labels.
        if (t < range.first || t > range.last) {
            continue;
        }
        const int x = m_timeLineRuler.timeToPixel(t) + margin;
        if (dirty.x() + margin <= x && x <= dirty.x() + dirty.width() - margin) {
            // The half pixel centres a 1 px line on its pixel column.
            lines.moveTo(x + 0.5, h - 1);
            lines.lineTo(x + 0.5, h - 6);
        }
        for (int k = 1; k <= 4; ++k) {
            const float mx = minorMarkX(x, k, unit);
            if (dirty.x() + margin <= mx && mx <= dirty.x() + dirty.width() - margin) {
                lines.moveTo(mx, h - 1);
                lines.lineTo(mx, h - 4);
            }
        }
        drawTimeString(painter, t, int(i), visible);
    }
    const int half = (int(knobSize().width()) - 1) / 2;
    lines.moveTo(int(visible.x()) + half, h - 0.5);
    lines.lineTo(int(visible.x()) + int(visible.width()) - half, h - 0.5);
    painter.setPen(QPen(ThemeColor::commonTextColor().color(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(lines);

    if (!m_vernierBtn.isNull()) {
        // With a 15 px knob and margin 7, playhead pixel 0 gives kx 0, which centres the knob on
        // the mark at x 7. The knob is skipped when kx falls left of the visible part or within
        // two margins of its right end.
        const int kx = m_vernierPos + margin - int(knobSize().width() / 2);
        if (visible.x() <= kx && kx <= visible.x() + visible.width() - 2 * margin) {
            painter.drawImage(QRectF(QPointF(kx, h - knobSize().height()), knobSize()), m_vernierBtn);
        }
    }
}

void ScaleAndVernierView::drawTimeString(QPainter& painter, int64_t ms, int index, const QRectF& visible)
{
    const int span = labelSpan(m_zoom);
    if (!tickGetsLabel(m_timeLineRuler.rulerUnit(), span, index)) {
        return;
    }
    const int x = m_timeLineRuler.timeToPixel(ms) + m_leftAndRightMargin;
    if (x < visible.x() + m_leftAndRightMargin || x > visible.x() + visible.width() - m_leftAndRightMargin) {
        return;
    }
    painter.save();
    painter.setFont(FontExtension::systemFontOfSize(11));
    painter.setPen(ThemeColor::commonTextColor().color());
    // The text's box sits on y 6 of the bottom-left coordinates.
    painter.drawText(QRectF(x, 0, 400, height() - 6), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                     labelText(ms, m_zoom));
    painter.restore();
}

// ---- press, drag and release

void ScaleAndVernierView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    const QPointF point = unflipped(event->position());
    const QRectF visible = visibleRect();
    const int margin = m_leftAndRightMargin;
    m_mouseDownPoint = point;
    // Taken before the press overwrites m_vernierPos; a zoom drag reports this old offset later.
    m_relativePosition = float(m_vernierPos - visible.x());
    m_vernierPos = sortVernierPosition(int(point.x() - margin));
    m_mouseDownTime = m_timeLineRuler.pixelToTime(m_vernierPos);
    m_startTime = m_timeLineRuler.pixelToTime(int(visible.x() - margin));
    // Borrows the ruler to find where the pressed time lies at zoom 0 and at the largest zoom;
    // these become the pointer's bounds in zoomDrag. m_zoom must be restored afterwards, or the
    // hit test below and later drawing would use the wrong scale.
    m_timeLineRuler.setZoom(0);
    m_maxPixel = m_timeLineRuler.timeToPixel(m_mouseDownTime);
    m_timeLineRuler.setZoom(TimelineRuler::kMaxZoom);
    m_minPixel = m_timeLineRuler.timeToPixel(m_mouseDownTime);
    m_timeLineRuler.setZoom(m_zoom);

    // m_vernierPos already holds the pressed pixel, so the knob is located from m_currentTime,
    // which the press leaves alone.
    const double left = knobLeft(m_timeLineRuler.timeToPixel(m_currentTime), knobSize().width(), margin);
    if (!m_vernierBtn.isNull() && knobHit(point, left, knobSize())) {
        m_mouseMoveType = kKnobDrag;
        if (m_delegate) {
            m_delegate->startDragVernier();
        }
    } else {
        // Still undecided: a release now moves the playhead, while a single move event, however
        // short, turns the press into a zoom drag.
        m_mouseMoveType = kPressNotDragged;
    }
}

void ScaleAndVernierView::moveVernierTo(QPointF point)
{
    m_vernierPos = std::max(0, sortVernierPosition(int(point.x() - m_leftAndRightMargin)));
    m_currentTime = std::max<int64_t>(0, m_timeLineRuler.pixelToTime(m_vernierPos));
    if (m_delegate) {
        // The limit applies to the time first and the pixel follows: if the latest time lies at
        // pixel 250, a pointer at 300 ends at that time and at 250. The second min keeps a
        // step-rounded pixel from moving right.
        if (const std::optional<int64_t> latest = m_delegate->maxVernierPosition()) {
            m_currentTime = std::min(*latest, m_currentTime);
            m_vernierPos = std::min(m_timeLineRuler.timeToPixel(m_currentTime), m_vernierPos);
        }
        m_delegate->vernierCurrrentTime(m_currentTime, m_vernierPos);
    }
    update();
}

void ScaleAndVernierView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = unflipped(event->position());
    if (!m_pressed) {
        updateHoverCursor(point, false);
        return;
    }
    if (m_mouseMoveType == kKnobDrag) {
        m_isMouseDraggingVernier = true;
        moveVernierTo(point);
        return;
    }
    m_mouseMoveType = kZoomDrag;
    zoomDrag(event->position(), point);
}

void ScaleAndVernierView::zoomDrag(QPointF scaleQtPoint, QPointF point)
{
    QWidget* frameOwner = nullptr;
    for (QWidget* w = parentWidget(); w && !frameOwner; w = w->parentWidget()) {
        if (qobject_cast<QScrollArea*>(w)) {
            frameOwner = w;
        }
    }
    // Measured in the scroll area and not in the scrolled scale, so the scroll offset does not
    // enter the pointer's distance.
    double px = frameOwner ? mapTo(frameOwner, scaleQtPoint).x() : scaleQtPoint.x();
    // The bounds come from the press. The lower one is applied last, so it wins if the two
    // conflict; an m_maxPixel of 0 or less sets no upper bound.
    if (m_maxPixel > 0 && m_maxPixel < int(px)) {
        px = m_maxPixel;
    }
    if (m_minPixel > int(px)) {
        px = m_minPixel;
    }
    const double z = TimelineRuler::findZoomWithTime(m_mouseDownTime - m_startTime, int32_t(px - m_leftAndRightMargin));
    // Results outside the limits keep the current zoom, except that -1 with the pointer right of
    // the press falls back to m_limitMinZoom.
    if (z >= 0 && z <= TimelineRuler::kMaxZoom && z >= m_limitMinZoom && z <= m_limitMaxZoom) {
        m_zoom = z;
    } else if (z == -1.0 && point.x() > m_mouseDownPoint.x()) {
        m_zoom = m_limitMinZoom;
    }
    m_timeLineRuler.setZoom(m_zoom);
    if (m_delegate) {
        m_vernierPos = sortVernierPosition(m_timeLineRuler.timeToPixel(m_currentTime));
        m_preVerniePos = QPointF(m_vernierPos, 0);
        m_preRelaivePosition = m_relativePosition;
        // Restarts the interval on each move, so a quick drag is reported once it pauses, with the
        // position saved last.
        m_zoomReport.start();
    }
}

void ScaleAndVernierView::performTimelineScaledChanged()
{
    if (m_delegate) {
        m_delegate->scaleZoomIsChange(m_preVerniePos, m_preRelaivePosition);
    }
    // zoomDrag requests no repaint itself, so the one for the new scale is requested here.
    update();
}

void ScaleAndVernierView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    m_isMouseDraggingVernier = false;
    // Only an unmoved press places the playhead here. A knob drag reports the time its last move
    // set, and a zoom drag needs nothing more, as a pending timer still fires.
    if (m_mouseMoveType == kPressNotDragged) {
        moveVernierTo(unflipped(event->position()));
    } else if (m_mouseMoveType == kKnobDrag && m_delegate) {
        m_delegate->onceDragVernierOverCurrentTime(m_currentTime);
    }
}

void ScaleAndVernierView::wheelEvent(QWheelEvent* event)
{
    // The scale never scrolls by the wheel, nor lets its scroll area do it.
    event->accept();
}

// ---- cursors

void ScaleAndVernierView::updateHoverCursor(QPointF point, bool entering)
{
    const int margin = m_leftAndRightMargin;
    if (point.x() < margin || point.x() > width() - margin) {
        return; // outside the tracking area
    }
    const QRectF visible = visibleRect();
    const QRectF active(visible.x() + 7, visible.y(), visible.width() - 14, visible.height());
    // The 7 px at each visible end show the arrow, except during a knob drag.
    if (!m_isMouseDraggingVernier && !active.contains(point)) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    // Entry shows the resize cursor even over the knob; the next move picks the hand.
    if (entering) {
        setCursor(Qt::SizeHorCursor);
        return;
    }
    if (!QRectF(0, 0, width(), height()).contains(point)) {
        return;
    }
    const QRectF knob(margin - knobSize().width() / 2 + m_vernierPos, 0, knobSize().width(), knobSize().height());
    setCursor(knob.contains(point) ? Qt::PointingHandCursor : Qt::SizeHorCursor);
}

void ScaleAndVernierView::enterEvent(QEnterEvent* event)
{
    updateHoverCursor(unflipped(event->position()), true);
    QWidget::enterEvent(event);
}

void ScaleAndVernierView::leaveEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}
