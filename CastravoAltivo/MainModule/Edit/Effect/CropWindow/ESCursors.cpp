#include "MainModule/Edit/Effect/CropWindow/ESCursors.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>

#include <cmath>

namespace ESCursors {

namespace {

// Half a point past the centre, so that one-point lines fall on whole pixels.
constexpr double kPixelOffset = 0.65;

QCursor cursorFromImage(const QImage& image)
{
    const int hot = image.width() / 2;
    return QCursor(QPixmap::fromImage(image), hot, hot);
}

} // namespace

QPainterPath doubleArrowPath()
{
    const QPointF half[] = {{0.475, 0.525}, {0.475, 0.18}, {-0.475, 0.18}, {-0.475, 0.525}, {-1.0, 0.0}};
    QPainterPath path(QPointF(1.0, 0.0));
    for (const QPointF& point : half) {
        path.lineTo(point);
    }
    // The lower half is the upper one turned half a turn about the origin.
    path = QTransform().rotate(180.0).map(path);
    for (const QPointF& point : half) {
        path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QImage imageForBezierPath(const QPainterPath& path, double angle, double size, const std::optional<QImage>& underlay)
{
    const double side = std::sqrt(2.0) * size;
    const int pixels = int(std::ceil(side));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The path's y axis points up: the image is drawn in that frame.
    painter.translate(0.0, pixels);
    painter.scale(1.0, -1.0);
    if (underlay && !underlay->isNull()) {
        const QPointF origin(side / 2.0 - underlay->width() / 2.0 + kPixelOffset,
                             side / 2.0 - underlay->height() / 2.0 + kPixelOffset);
        painter.save();
        // The underlay is an upright picture: undo the flip around it.
        painter.translate(origin.x(), origin.y() + underlay->height());
        painter.scale(1.0, -1.0);
        painter.drawImage(QPointF(0.0, 0.0), *underlay);
        painter.restore();
    }
    QTransform transform;
    transform.translate(side / 2.0 + kPixelOffset, side / 2.0 + kPixelOffset);
    transform.scale(size / 2.0, size / 2.0);
    transform.rotateRadians(angle);
    const QPainterPath placed = transform.map(path);
    painter.fillPath(placed, Qt::black);
    painter.setPen(QPen(Qt::white, 1.0));
    painter.drawPath(placed);
    return image;
}

QCursor straightCursorForAngle(double angle, double size)
{
    return cursorForBezierPath(doubleArrowPath(), angle, size);
}

QCursor cursorForBezierPath(const QPainterPath& path, double rotation, double size)
{
    return cursorFromImage(imageForBezierPath(path, rotation, size));
}

QCursor cursorForBezierPath(const QPainterPath& path, double rotation, double size, const QImage& underlay)
{
    return cursorFromImage(imageForBezierPath(path, rotation, size, underlay));
}

} // namespace ESCursors
