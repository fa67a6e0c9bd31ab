#pragma once

#include <QPointF>
#include <QRectF>

// Conversions between bottom-left (unflipped) coordinates, in which some drawing rules are
// given, and Qt's top-left coordinates, for a view of the given height. Each conversion is its
// own inverse.
namespace Geometry {

QRectF flipped(const QRectF& rect, qreal viewHeight);
QPointF flipped(const QPointF& point, qreal viewHeight);

} // namespace Geometry
