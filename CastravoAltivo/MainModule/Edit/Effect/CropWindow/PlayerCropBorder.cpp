/*
 * Turns mouse drags into a border frame clamped to a constraint rectangle. The frame is kept in
 * the parent's points with a bottom-left origin, and relayout converts it to the widget's
 * geometry. A press records the mouse point, the frame and the grabbed zone; each drag step
 * computes a new frame from those fixed values, applies it and then tells the delegate.
 * setCropFrame places the border from outside without calling the delegate. Hit test, cursor and
 * painting share one handle layout.
 */
#include "MainModule/Edit/Effect/CropWindow/PlayerCropBorder.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/Edit/Effect/CropWindow/ESCursors.h"
#include "Platform/Geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <numbers>

namespace {

// In points. The 16-point zone serves the bottom-left corner in the press test; the other zones
// are 12, wider than the painted squares of 7, so a handle can be grabbed slightly beside its
// drawing.
constexpr double kCornerZone = 16.0;
constexpr double kHandleZone = 12.0;
constexpr double kHandle = 7.0;
constexpr double kCursorSize = 16.0;

bool inRect(const QRectF& rect, const QPointF& point)
{
    // Half-open, as the platform's point-in-rectangle test.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

// The eight handle places for a square of `side` in a border of `size`, by drag position 1 to 8.
std::array<QRectF, 8> handleRects(const QSizeF& size, double side)
{
    const double w = size.width();
    const double h = size.height();
    // The origin is at the bottom left, so index 0 is the bottom-left corner. The order is fixed:
    // dragPositionAt and cursorAt turn index + 1 into a drag position.
    return {QRectF(0.0, 0.0, side, side),
            QRectF(0.0, (h - side) / 2.0, side, side),
            QRectF(0.0, h - side, side, side),
            QRectF((w - side) / 2.0, 0.0, side, side),
            QRectF((w - side) / 2.0, h - side, side, side),
            QRectF(w - side, 0.0, side, side),
            QRectF(w - side, (h - side) / 2.0, side, side),
            QRectF(w - side, h - side, side, side)};
}

} // namespace

PlayerCropBorder::PlayerCropBorder(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves with no button held would not arrive and the hover cursor could not
    // change.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PlayerCropBorder::setCropFrame(const QRectF& frame)
{
    QRectF taken = frame;
    // A size below the minimum is raised with x and y kept, so a small border grows to the right
    // and upwards. The constraint rectangle is not applied here.
    taken.setWidth(std::max(taken.width(), kMinimumSide));
    taken.setHeight(std::max(taken.height(), kMinimumSide));
    m_oldFrame = taken;
    applyFrame(taken);
}

void PlayerCropBorder::applyFrame(const QRectF& frame)
{
    m_frame = frame;
    relayout();
}

void PlayerCropBorder::relayout()
{
    const double parentHeight = parentWidget() ? parentWidget()->height() : m_frame.bottom();
    // Rounding affects the widget's geometry only; m_frame keeps its fractions. The result depends
    // on the parent's height, so this has to run again when that changes, as
    // CropWindow::resizeEvent does.
    setGeometry(Geometry::flipped(m_frame, parentHeight).toRect());
    update();
}

QPointF PlayerCropBorder::inSuperview(const QPointF& localPoint) const
{
    // Drag points are taken in the parent's frame because the border itself moves during a drag,
    // which would shift local coordinates under a resting mouse.
    const double parentHeight = parentWidget() ? parentWidget()->height() : height();
    return Geometry::flipped(mapToParent(localPoint), parentHeight);
}

int32_t PlayerCropBorder::dragPositionAt(const QPointF& point, const QSizeF& size)
{
    if (!inRect(QRectF(QPointF(0.0, 0.0), size), point)) {
        return kDragNone;
    }
    // Tested first, so it wins where zones overlap: in a 20 × 20 border the point (15, 15) also
    // lies in the top-right zone but counts as bottom left.
    if (inRect(QRectF(0.0, 0.0, kCornerZone, kCornerZone), point)) {
        return kDragBottomLeft;
    }
    const auto zones = handleRects(size, kHandleZone);
    // Index 0 was handled above. Among overlapping zones the lowest position wins, and a point in
    // none of them moves the whole border.
    for (size_t i = 1; i < zones.size(); ++i) {
        if (inRect(zones.at(i), point)) {
            return int32_t(i + 1);
        }
    }
    return kDragMove;
}

QRectF PlayerCropBorder::draggedFrame(int32_t position, const QRectF& o, const QPointF& delta, const QRectF& c)
{
    QRectF frame = o;
    const double m = kMinimumSide;
    if (position == kDragMove) {
        // A move keeps the size and stops at the constraint: x 80 and width 50 moved by 100 within
        // 0 to 200 would end at 230, so x becomes 150.
        double x = o.x() + delta.x();
        if (x < c.x()) {
            x = c.x();
        } else if (x + o.width() > c.x() + c.width()) {
            x = c.x() + c.width() - o.width();
        }
        double y = o.y() + delta.y();
        if (y < c.y()) {
            y = c.y();
        } else if (y + o.height() > c.y() + c.height()) {
            y = c.y() + c.height() - o.height();
        }
        return QRectF(x, y, o.width(), o.height());
    }
    // A corner matches one horizontal and one vertical block below, an edge just one, so each axis
    // is clamped by itself.
    double x = o.x();
    double y = o.y();
    double w = o.width();
    double h = o.height();
    // The right edge stays fixed and the width is derived from it: x 50 and width 100 dragged by
    // -70 against a limit of 0 give x 0 and width 150.
    if (position == kDragBottomLeft || position == kDragLeft || position == kDragTopLeft) {
        x = o.x() + delta.x();
        if (x < c.x()) {
            x = c.x();
        } else if (x + m > o.x() + o.width()) {
            x = o.x() + o.width() - m;
        }
        w = o.x() + o.width() - x;
    }
    if (position == kDragBottomLeft || position == kDragBottom || position == kDragBottomRight) {
        y = o.y() + delta.y();
        if (y < c.y()) {
            y = c.y();
        } else if (y + m > o.y() + o.height()) {
            y = o.y() + o.height() - m;
        }
        h = o.y() + o.height() - y;
    }
    // Here the left edge stays and only the width changes: x 50 and width 100 dragged by 80 within
    // 0 to 200 would be 180 wide and is held at 150.
    if (position == kDragBottomRight || position == kDragRight || position == kDragTopRight) {
        w = o.width() + delta.x();
        if (w < m) {
            w = m;
        } else if (w > c.x() + c.width() - o.x()) {
            w = c.x() + c.width() - o.x();
        }
    }
    if (position == kDragTopLeft || position == kDragTop || position == kDragTopRight) {
        h = o.height() + delta.y();
        if (h < m) {
            h = m;
        } else if (h > c.y() + c.height() - o.y()) {
            h = c.y() + c.height() - o.y();
        }
    }
    frame = QRectF(x, y, w, h);
    return frame;
}

QCursor PlayerCropBorder::cursorAt(const QPointF& point, const QSizeF& size)
{
    using std::numbers::pi;
    // By handle, as the drag positions 1 to 8: an arrow angle for the corners, else 0.
    const std::array<double, 8> angles{5.0 * pi / 4.0, 0.0, 3.0 * pi / 4.0, 0.0, 0.0, 7.0 * pi / 4.0, 0.0, pi / 4.0};
    const auto zones = handleRects(size, kHandleZone);
    for (size_t i = 0; i < zones.size(); ++i) {
        if (!inRect(zones.at(i), point)) {
            continue;
        }
        const auto position = int32_t(i + 1);
        if (position == kDragLeft || position == kDragRight) {
            return QCursor(Qt::SizeHorCursor);
        }
        if (position == kDragBottom || position == kDragTop) {
            return QCursor(Qt::SizeVerCursor);
        }
        // The arrow looks the same after half a turn, so opposite corners get the same picture
        // although their angles differ by pi.
        return ESCursors::straightCursorForAngle(angles.at(i), kCursorSize);
    }
    return QCursor(Qt::OpenHandCursor);
}

void PlayerCropBorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSizeF size(width(), height());
    auto flippedRect = [this](const QRectF& rect) { return Geometry::flipped(rect, height()); };
    // A faint veil that also shows where the border takes the mouse.
    painter.fillRect(rect(), QColor::fromRgbF(254.0 / 255.0, 254.0 / 255.0, 254.0 / 255.0, 0.1));
    const QColor colour = ThemeColor::color_F9745F().color();
    for (const QRectF& handle : handleRects(size, kHandle)) {
        painter.fillRect(flippedRect(handle), colour);
    }
    // The stroke is centred on the widget's edge, so the outer one of its two points is clipped
    // away.
    QPen pen(colour, 2.0);
    // The dash pattern counts in line widths: 6 on, 3 off.
    pen.setDashPattern({3.0, 1.5});
    pen.setDashOffset(0.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath outline;
    outline.setFillRule(Qt::OddEvenFill);
    outline.addRect(QRectF(rect()));
    painter.drawPath(outline);
}

void PlayerCropBorder::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragPoint = inSuperview(event->position());
    m_oldFrame = m_frame;
    // The hit test needs the point in the border's own bottom-left frame, unlike m_dragPoint,
    // which is in the parent's.
    m_dragPosition = dragPositionAt(Geometry::flipped(event->position(), height()), QSizeF(width(), height()));
    if (m_dragPosition == kDragMove) {
        setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void PlayerCropBorder::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        setCursor(cursorAt(Geometry::flipped(event->position(), height()), QSizeF(width(), height())));
        return;
    }
    if (!isDragPointAvailable(m_dragPosition)) {
        return;
    }
    const QPointF point = inSuperview(event->position());
    // The frame moves under the mouse; the offset is taken from the fixed mouse-down point.
    applyFrame(draggedFrame(m_dragPosition, m_oldFrame, point - m_dragPoint, m_constrainsRect));
    if (m_delegate) {
        m_delegate->changeCropRect(m_frame);
    }
    event->accept();
}

void PlayerCropBorder::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragPosition = kDragNone;
    // Replaces the closed hand of a move with the cursor for the zone now under the mouse; the
    // frame stays as the last drag step left it.
    setCursor(cursorAt(Geometry::flipped(event->position(), height()), QSizeF(width(), height())));
    event->accept();
}
