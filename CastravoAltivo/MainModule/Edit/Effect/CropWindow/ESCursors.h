#pragma once

#include <QCursor>
#include <QImage>
#include <QPainterPath>

#include <optional>

// Cursors drawn from vector paths: a path in unit coordinates (y up, the origin at the centre)
// turned and scaled into a square image, filled black and outlined white, with the hot spot in
// the middle. GUI thread (a QCursor needs the application's GUI).
namespace ESCursors {

// The double-headed arrow from (-1, 0) to (1, 0): shaft half-thickness 0.18, heads from ±0.475
// with half-height 0.525.
QPainterPath doubleArrowPath();

// The image of `path` turned by `angle` radians (anticlockwise, y up) and scaled by size / 2 in a
// square of side √2 × size points; `underlay`, when given, is drawn first at its centre.
QImage imageForBezierPath(const QPainterPath& path, double angle, double size,
                          const std::optional<QImage>& underlay = std::nullopt);

// The double-headed arrow at `angle`.
QCursor straightCursorForAngle(double angle, double size);
QCursor cursorForBezierPath(const QPainterPath& path, double rotation, double size);
QCursor cursorForBezierPath(const QPainterPath& path, double rotation, double size, const QImage& underlay);

} // namespace ESCursors
