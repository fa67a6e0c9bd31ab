/*
 * Fits the picture's frame inside the view, converts the crop between picture pixels and view
 * points, and turns mouse drags into a new crop. A press stores what is held, the corner that
 * stays put and the region the moving corner may reach; later moves work from that stored state,
 * and the release clears it and tells the delegate. setMaxSize and setPlayerSize have to come
 * before a type change or a pixel conversion, because the frame and the scale are computed from
 * them at each call. Each new rectangle goes through setCropRect, which also asks for a repaint.
 */
#include "MainModule/ToolBox/ImageConverter/CropView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The narrowest widths for the two fixed ratios, chosen so that the height comes out at 16: 64/3 *
// 3/4 = 16, and 256/9 * 9/16 = 16.
constexpr float kMin43 = 64.0f / 3.0f;
constexpr float kMin169 = 256.0f / 9.0f;

// Zero counts as positive, so multiplying by the sign never wipes out a length.
double signOf(double v)
{
    return v >= 0 ? 1.0 : -1.0;
}

} // namespace

CropView::CropView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends moves only while a button is down, and the cursor would not
    // change on hover.
    setMouseTracking(true);
}

// Centres the largest rectangle of the image's shape in the player. An image of 4000 by 2000 in a
// player of 400 by 400 has ratio 0.5 against 1, so it takes the full width and becomes 400 by 200
// at (0, 100). A zero width on either side gives an empty rectangle, which the pixel conversions
// test for.
QRectF CropView::pictureArea(const QSizeF& image, const QSizeF& player)
{
    if (image.width() <= 0 || player.width() <= 0) {
        return {};
    }
    const double ratio = image.height() / image.width();
    const double playerRatio = player.height() / player.width();
    double width = 0;
    double height = 0;
    if (ratio > playerRatio) {
        width = player.height() / ratio;
        height = player.height();
    } else {
        width = player.width();
        height = ratio * player.width();
    }
    return QRectF((player.width() - width) * 0.5, (player.height() - height) * 0.5, width, height);
}

QSizeF CropView::minSizeOf(int64_t type)
{
    switch (type) {
    case 2:
        return QSizeF(kMin43, double(kMin43) * 3 / 4);
    case 3:
        return QSizeF(kMin169, double(kMin169) * 9 / 16);
    default:
        return QSizeF(16, 16);
    }
}

// For types 2 and 3 the width alone decides and the given height is dropped: type 2 turns 10 by
// 200 into about 21.33 by 16. Other types raise each side to 16 on its own.
QSizeF CropView::sizeRule(int64_t type, const QSizeF& size)
{
    const QSizeF min = minSizeOf(type);
    if (type == 2) {
        const double w = std::max(size.width(), min.width());
        return QSizeF(w, w * 0.25 * 3);
    }
    if (type == 3) {
        const double w = std::max(size.width(), min.width());
        return QSizeF(w, w * 0.0625 * 9);
    }
    return QSizeF(std::max(size.width(), 16.0), std::max(size.height(), 16.0));
}

QRectF CropView::rectByDragPositionType(int32_t type, const QRectF& bounds, const QRectF& c)
{
    const double s = kHandleSide;
    switch (type) {
    case 0:
        return bounds;
    case 1:
        return c;
    case 2:
        return QRectF(c.x(), c.y() + c.height() - s, s, s);
    case 3:
        return QRectF(c.x() + c.width() - s, c.y() + c.height() - s, s, s);
    case 4:
        return QRectF(c.x(), c.y(), s, s);
    case 5:
        return QRectF(c.x() + c.width() - s, c.y(), s, s);
    default:
        return {};
    }
}

bool CropView::pointInRect(const QPointF& p, const QRectF& r)
{
    return p.x() >= r.x() && p.x() < r.x() + r.width() && p.y() >= r.y() && p.y() < r.y() + r.height();
}

// A point that lies in nothing gives 0, the same as the bare view. With a crop of 200 by 100 at
// (100, 100), the point (102, 198) is in the body and also in the handle that starts at y 193, so
// the result is 2.
int32_t CropView::dragTypeAt(const QPointF& point, const QRectF& bounds, const QRectF& crop)
{
    int32_t held = 0;
    for (int32_t type = 0; type <= 5; ++type) {
        if (pointInRect(point, rectByDragPositionType(type, bounds, crop))) {
            held = type; // the last match wins: a handle over the body over the bare view
        }
    }
    return held;
}

QRectF CropView::makeRectByPoint(const QPointF& a, const QPointF& b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

// Shrinks the longer direction of delta until it has the ratio, keeping both signs so the
// rectangle still grows the same way from origin. For 4:3 a delta of (-300, 75) allows a width of
// 100, so it becomes (-100, 75).
QRectF CropView::adjustRectToRatio(const QPointF& origin, QPointF delta, double across, double down)
{
    const double widest = std::abs(delta.y()) / down * across;
    if (std::abs(delta.x()) > widest) {
        delta.setX(widest * signOf(delta.x()));
    }
    delta.setY(std::abs(delta.x()) / across * down * signOf(delta.y()));
    return makeRectByPoint(origin, origin + delta);
}

QRectF CropView::moveCropRectByOffset(const QRectF& c, const QRectF& m, const QPointF& offset)
{
    // The outer max wins when the crop is larger than the area, which pins it to the left and
    // bottom edges. In an area from 0 to 400, a crop 100 wide at 280 moved by 50 stops at 300.
    const double x = std::max(m.x(), std::min(c.x() + offset.x(), m.x() + m.width() - c.width()));
    const double y = std::max(m.y(), std::min(c.y() + offset.y(), m.y() + m.height() - c.height()));
    return QRectF(x, y, c.width(), c.height());
}

QRectF CropView::setCropRectByMiddlePoint(int64_t type, const QRectF& c, const QRectF& m, const QPointF& middle,
                                          double length)
{
    // length is half the diagonal of the wanted rectangle. For type 2 the sides 4, 3 and 5 turn a
    // length of 50 into half sides of 40 and 30; other types use 16:9, whose diagonal is sqrt(256
    // + 81).
    const double across = type == 2 ? 4 : 16;
    const double down = type == 2 ? 3 : 9;
    const double diagonal = type == 2 ? 5 : std::sqrt(337.0);
    // The room is measured from the centre of c, not from middle, so the limit fits the result
    // when the two are the same point, as in setCropType.
    const double roomX = m.width() / 2 - std::abs(c.center().x() - m.center().x());
    const double roomY = m.height() / 2 - std::abs(c.center().y() - m.center().y());
    double halfW = length * across / diagonal;
    double halfH = length * down / diagonal;
    // Cutting one half side recomputes the other, which keeps the ratio through both limits: 40 by
    // 30 with a roomX of 20 becomes 20 by 15.
    if (halfW > roomX) {
        halfW = roomX;
        halfH = halfW / across * down;
    }
    if (halfH > roomY) {
        halfH = roomY;
        halfW = halfH / down * across;
    }
    const QSizeF size = sizeRule(type, QSizeF(halfW * 2, halfH * 2));
    return QRectF(middle.x() - size.width() / 2, middle.y() - size.height() / 2, size.width(), size.height());
}

void CropView::setCropRect(const QRectF& rect)
{
    m_cropRect = rect;
    update();
}

void CropView::setCropType(int64_t type)
{
    m_cropType = type;
    // The free type accepts the present rectangle as it is, so nothing is reshaped or repainted.
    if (type == 4) {
        return;
    }
    // Half the present diagonal carries the crop's size over to the new ratio: 80 by 60 gives 50.
    // The floor of 20 keeps a tiny crop usable.
    const double length = std::max(
        20.0, std::sqrt(m_cropRect.width() * m_cropRect.width() / 4 + m_cropRect.height() * m_cropRect.height() / 4));
    const QRectF area = maxRect();
    // Enforcing the minimum size can push the rectangle over the picture's edge, and the move by a
    // zero offset brings it back.
    setCropRect(moveCropRectByOffset(setCropRectByMiddlePoint(type, m_cropRect, area, m_cropRect.center(), length),
                                     area, QPointF()));
}

void CropView::setResultRect(const QRectF& pixels)
{
    const QRectF area = maxRect();
    if (area.width() <= 0) {
        return;
    }
    // Picture pixels per view point: a picture 4000 wide shown 400 wide gives 10, so 1000 pixels
    // become 100 points. The type should be set first, since sizeRule applies its ratio and
    // minimum here.
    const double scale = m_maxSize.width() / area.width();
    const QSizeF size = sizeRule(m_cropType, pixels.size() / scale);
    setCropRect(QRectF(QPointF(pixels.x() / scale + area.x(), pixels.y() / scale + area.y()), size));
}

QRectF CropView::getResultRect() const
{
    const QRectF area = maxRect();
    if (area.width() <= 0) {
        return {};
    }
    const double scale = m_maxSize.width() / area.width();
    return QRectF((m_cropRect.x() - area.x()) * scale, (m_cropRect.y() - area.y()) * scale, m_cropRect.width() * scale,
                  m_cropRect.height() * scale);
}

QPointF CropView::toUnflipped(const QPointF& p) const
{
    return QPointF(p.x(), height() - p.y());
}

// Prepares a resize: the corner opposite the held handle stays fixed, and the drag region runs
// from it to the picture's corner on the handle's side, cut to the ratio for types 2 and 3. For
// drag types 0 and 1 the region is computed too, but mouseMoveEvent does not read it.
void CropView::caculatePointAndRect()
{
    const QRectF m = maxRect();
    const QRectF c = m_cropRect;
    QPointF far;
    switch (m_dragType) {
    case 2:
        m_fixedPoint = QPointF(c.right(), c.y());
        far = QPointF(m.x(), m.y() + m.height());
        break;
    case 3:
        m_fixedPoint = QPointF(c.x(), c.y());
        far = QPointF(m.x() + m.width(), m.y() + m.height());
        break;
    case 4:
        m_fixedPoint = QPointF(c.right(), c.y() + c.height());
        far = QPointF(m.x(), m.y());
        break;
    case 5:
        m_fixedPoint = QPointF(c.x(), c.y() + c.height());
        far = QPointF(m.x() + m.width(), m.y());
        break;
    default:
        break;
    }
    if (m_cropType == 2) {
        m_pointDragRect = adjustRectToRatio(m_fixedPoint, far - m_fixedPoint, 4, 3);
    } else if (m_cropType == 3) {
        m_pointDragRect = adjustRectToRatio(m_fixedPoint, far - m_fixedPoint, 16, 9);
    } else {
        m_pointDragRect = makeRectByPoint(m_fixedPoint, far);
    }
}

// Builds the crop from the fixed corner and the pointer. With a fixed ratio only the horizontal
// distance counts, so a purely vertical drag changes nothing.
void CropView::makeCropRectFromDragPoint()
{
    const float dx = std::abs(static_cast<float>(m_fixedPoint.x() - m_curPoint.x()));
    const float dy = std::abs(static_cast<float>(m_fixedPoint.y() - m_curPoint.y()));
    double width = 0;
    double height = 0;
    if (m_cropType == 2) {
        width = std::max(double(kMin43), double(dx));
        height = 0.25 * width * 3;
    } else if (m_cropType == 3) {
        width = std::max(double(kMin169), double(dx));
        height = 0.0625 * width * 9;
    } else {
        width = std::max(16.0, double(dx));
        height = std::max(16.0, double(dy));
    }
    QPointF corner;
    switch (m_dragType) {
    case 2:
        corner = QPointF(m_fixedPoint.x() - width, m_fixedPoint.y() + height);
        break;
    case 3:
        corner = m_fixedPoint + QPointF(width, height);
        break;
    case 4:
        corner = m_fixedPoint - QPointF(width, height);
        break;
    default:
        corner = QPointF(m_fixedPoint.x() + width, m_fixedPoint.y() - height);
        break;
    }
    m_curPoint = corner;
    // The minimum size can put the corner beyond the region when the fixed corner is close to the
    // picture's edge; the crop then stays as it was.
    if (pointInRect(corner, m_pointDragRect)) {
        setCropRect(makeRectByPoint(m_fixedPoint, corner));
    }
}

void CropView::mousePressEvent(QMouseEvent* event)
{
    m_curPoint = toUnflipped(event->position());
    m_isMouseDrag = false;
    m_dragType = dragTypeAt(m_curPoint, QRectF(0, 0, width(), height()), m_cropRect);
    caculatePointAndRect();
}

void CropView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = toUnflipped(event->position());
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(point);
        return;
    }
    const QPointF previous = m_curPoint;
    m_curPoint = point;
    if (m_dragType == 1) {
        // The offset is the step since the last event, so m_curPoint has to be replaced on each
        // move or earlier steps would be added again.
        setCropRect(moveCropRectByOffset(m_cropRect, maxRect(), point - previous));
        m_isMouseDrag = true;
    } else if (m_dragType >= 2 && m_dragType <= 5) {
        const QRectF r = m_pointDragRect;
        m_curPoint =
            QPointF(std::clamp(point.x(), r.x(), r.x() + r.width()), std::clamp(point.y(), r.y(), r.y() + r.height()));
        makeCropRectFromDragPoint();
        m_isMouseDrag = true;
    }
}

void CropView::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragType = 0;
    // A press without a move, or a drag on the bare view, leaves the flag false and the delegate
    // hears nothing.
    if (m_isMouseDrag && m_delegate) {
        m_delegate->mediaCropViewDragEnd();
    }
    m_isMouseDrag = false;
    updateCursor(toUnflipped(event->position()));
}

void CropView::updateCursor(const QPointF& point)
{
    const int32_t type = dragTypeAt(point, QRectF(0, 0, width(), height()), m_cropRect);
    // Types 2 and 5 are the top-left and bottom-right handles, which share one diagonal; 3 and 4
    // share the other.
    if (type == 2 || type == 5) {
        setCursor(Qt::SizeFDiagCursor);
    } else if (type == 3 || type == 4) {
        setCursor(Qt::SizeBDiagCursor);
    } else if (type == 1) {
        setCursor(Qt::SizeAllCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void CropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double h = height();
    // Qt's rectangle of an unflipped one.
    auto flip = [h](const QRectF& r) { return QRectF(r.x(), h - r.y() - r.height(), r.width(), r.height()); };
    const QRectF b(0, 0, width(), height());
    const QRectF c = m_cropRect;
    const QColor shade(0, 0, 0, 128);
    // Left and right strips take the full height, the other two only the crop's width. An overlap
    // would show darker, as the shade is half transparent.
    painter.fillRect(flip(QRectF(0, 0, c.x(), b.height())), shade);
    painter.fillRect(flip(QRectF(c.right(), 0, b.width() - c.right(), b.height())), shade);
    painter.fillRect(flip(QRectF(c.x(), 0, c.width(), c.y())), shade);
    painter.fillRect(flip(QRectF(c.x(), c.bottom(), c.width(), b.height() - c.bottom())), shade);
    for (int32_t type = 2; type <= 5; ++type) {
        painter.fillRect(flip(rectByDragPositionType(type, b, c)), Qt::white);
    }
    QPen pen(Qt::white, 1);
    pen.setDashPattern({3, 3});
    painter.setPen(pen);
    painter.drawRect(flip(c));
}
