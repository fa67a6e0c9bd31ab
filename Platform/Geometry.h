#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

// Conversions between bottom-left (unflipped) coordinates, in which some drawing rules are
// given, and Qt's top-left coordinates, for a view of the given height. Each conversion is its
// own inverse.
namespace Geometry {

QRectF flipped(const QRectF& rect, qreal viewHeight);
QPointF flipped(const QPointF& point, qreal viewHeight);

// Where `frame` goes when moved only as far as needed to lie inside `area` (a screen's available
// area); a frame larger than the area keeps its top-left edge in it. An empty area changes nothing.
QPoint keptInside(const QRect& frame, const QRect& area);

} // namespace Geometry
