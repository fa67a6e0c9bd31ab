/*
 * Converts rectangles and points between top-left and bottom-left coordinates, and moves a frame
 * into an area.
 */
#include "Platform/Geometry.h"

#include <algorithm>

namespace Geometry {

QRectF flipped(const QRectF& rect, qreal viewHeight)
{
    return QRectF(rect.x(), viewHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF flipped(const QPointF& point, qreal viewHeight)
{
    return QPointF(point.x(), viewHeight - point.y());
}

QPoint keptInside(const QRect& frame, const QRect& area)
{
    if (area.isEmpty()) {
        return frame.topLeft();
    }
    const auto along = [](int at, int length, int start, int room) {
        // The far edge is fitted first and the near edge last, so the near edge wins when both
        // cannot fit. Position 1800, length 300 in 0 to 1920 becomes 1620.
        at = std::min(at, start + room - length);
        return std::max(at, start);
    };
    return QPoint(along(frame.x(), frame.width(), area.x(), area.width()),
                  along(frame.y(), frame.height(), area.y(), area.height()));
}

} // namespace Geometry
