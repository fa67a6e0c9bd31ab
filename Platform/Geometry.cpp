#include "Platform/Geometry.h"

namespace Geometry {

QRectF flipped(const QRectF& rect, qreal viewHeight)
{
    return QRectF(rect.x(), viewHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

QPointF flipped(const QPointF& point, qreal viewHeight)
{
    return QPointF(point.x(), viewHeight - point.y());
}

} // namespace Geometry
