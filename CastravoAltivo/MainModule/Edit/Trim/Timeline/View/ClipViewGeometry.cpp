/*
 * Works out in pixels which part of a clip the pointer is over and what a trim drag does to the
 * clip's frame. dragTypeAt picks the drag type, leftOrRightTrimDistance turns the pointer into a
 * limited edge movement, and leftOrRightTrimRect applies that distance to the frame. trimSnap is
 * separate and compares the pointer with a list of frames.
 */
#include "ClipViewGeometry.h"

#include <cmath>

namespace ClipViewGeometry {

QRectF acceptLeftTrimArea(QSizeF size)
{
    return size.width() > 2 * kTrimZoneWidth ? QRectF(0, 0, kTrimZoneWidth, size.height()) : QRectF();
}

QRectF acceptRightTrimArea(QSizeF size)
{
    return size.width() > 2 * kTrimZoneWidth ? QRectF(size.width() - kTrimZoneWidth, 0, kTrimZoneWidth, size.height())
                                             : QRectF();
}

namespace {

// Half-open test, so neighbouring zones share no point: in a clip 100 px wide, x 10 is already
// move, 90 is right trim and 100 is outside.
bool inside(const QRectF& rect, QPointF point)
{
    return !rect.isEmpty() && point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() &&
           point.y() < rect.bottom();
}

} // namespace

DragType dragTypeAt(QPointF point, QSizeF size)
{
    if (!inside(QRectF(QPointF(0, 0), size), point)) {
        return DragTypeNone;
    }
    if (inside(acceptLeftTrimArea(size), point)) {
        return DragTypeLeftTrim;
    }
    if (inside(acceptRightTrimArea(size), point)) {
        return DragTypeRightTrim;
    }
    return DragTypeMove;
}

TrimDistance leftOrRightTrimDistance(int dragType, double pointerX, const QRectF& frame, int minWidth,
                                     int minLeftTrimPixel, int maxRigthTrimPixel)
{
    const double width = frame.width();
    TrimDistance result;
    if (dragType == DragTypeRightTrim) {
        // The pointer is truncated first: frame x 100, width 200 and pointer 350.7 give 350 - 200
        // - 100 = 50. With maxRigthTrimPixel 30 that becomes 30 and limited; landing exactly on a
        // limit does not count as limited.
        result.distance = int(int(pointerX) - width - frame.x());
        if (result.distance > maxRigthTrimPixel) {
            result = {maxRigthTrimPixel, true};
        } else if (result.distance < minWidth - width) {
            result = {int(minWidth - width), true};
        }
    } else if (dragType == DragTypeLeftTrim) {
        result.distance = int(pointerX - frame.x());
        if (result.distance < minLeftTrimPixel) {
            result = {minLeftTrimPixel, true};
        } else if (result.distance > width - minWidth) {
            result = {int(width - minWidth), true};
        }
    }
    return result;
}

QRectF leftOrRightTrimRect(int dragType, const QRectF& frame, int distance)
{
    if (dragType == DragTypeRightTrim) {
        return QRectF(frame.x(), frame.y(), frame.width() + distance, frame.height());
    }
    if (dragType == DragTypeLeftTrim) {
        // Both x and width change so that the right edge stays put.
        return QRectF(frame.x() + distance, frame.y(), frame.width() - distance, frame.height());
    }
    return {};
}

TrimSnap trimSnap(double pointerX, const QList<QRectF>& frames, int ownIndex, int snap)
{
    TrimSnap result;
    // The first match in list order wins, not the nearest, and a frame's left edge is tested
    // before its right.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (i == ownIndex) {
            continue;
        }
        const QRectF& frame = frames[i];
        if (std::abs(frame.x() - pointerX) <= snap) {
            return {TrimSnap::OtherClip, int(i), frame.x()};
        }
        if (std::abs(frame.x() + frame.width() - pointerX) <= snap) {
            return {TrimSnap::OtherClip, int(i), frame.x() + frame.width()};
        }
    }
    if (ownIndex >= 0 && ownIndex < frames.size()) {
        const double ownRight = frames[ownIndex].x() + frames[ownIndex].width();
        // Strictly less here, unlike for the other clips: with snap 10, an own edge exactly 10 px
        // away leaves the trim free.
        if (std::abs(ownRight - pointerX) < snap) {
            return {TrimSnap::OwnRightEdge, ownIndex, ownRight};
        }
    }
    result.x = pointerX;
    return result;
}

} // namespace ClipViewGeometry
