#pragma once

#include <QRectF>

class QPainter;

#include <cstdint>

// Which corners of a rounded panel are squared off again: a bit set over the panel's drawing
// rectangle R, in unflipped coordinates (y up). 0 is a plain rectangle.
enum BoundsMask : uint64_t {
    BoundsMaskNone = 0,
    BoundsMaskOriginY = 1, // both corners at R's origin y (the bottom)
    BoundsMaskFarY = 2,    // both corners at R's far y (the top)
    BoundsMaskFarX = 4,    // both corners at R's far x (the right)
    BoundsMaskOriginX = 8, // both corners at R's origin x (the left)
};

// The square-off rectangle S: R changed by each set bit in the order 1, 2, 4, 8. Filling it in the
// panel's colour over the rounded rectangle squares off the chosen corners; one y bit with one x
// bit leaves a radius-sized square over one corner.
QRectF boundsMaskSquareOffRect(const QRectF& rect, qreal radius, uint64_t mask);

// Turns the painter's coordinates into a panel's unflipped ones (y up from the bottom edge).
void beginUnflippedCoordinates(QPainter& painter, qreal viewHeight);
