/*
 * Supplies the geometry that corner-masked panels share: the rectangle that covers unwanted
 * rounding, and a y-up painter transform.
 */
#include "Foundation/CocoaControl/View/BoundsMask.h"

#include <QPainter>

QRectF boundsMaskSquareOffRect(const QRectF& rect, qreal radius, uint64_t mask)
{
    QRectF square = rect;
    if (mask & BoundsMaskOriginY) {
        square.setHeight(radius);
    }
    // Positions come from the untouched rect, so bits combine: for 100 by 50 at the origin, radius
    // 4 and mask 6, the result is x 96, y 46, 4 by 4.
    if (mask & BoundsMaskFarY) {
        square.moveTop(rect.bottom() - radius);
        square.setHeight(radius);
    }
    if (mask & BoundsMaskFarX) {
        square.moveLeft(rect.right() - radius);
        square.setWidth(radius);
    }
    if (mask & BoundsMaskOriginX) {
        square.setWidth(radius);
    }
    return square;
}

void beginUnflippedCoordinates(QPainter& painter, qreal viewHeight)
{
    // The translation must come first: y 0 then lands on the bottom edge and y viewHeight on the
    // top.
    painter.translate(0, viewHeight);
    painter.scale(1, -1);
}
