/*
 * Works out where dragged blocks land and which way the timeline should scroll, as plain
 * arithmetic on values passed in, with no state kept between calls. Packing gives the flags their
 * starting origins, the dragging-point step quantizes, bounds and snaps the pointer against
 * resting clips, and the offset step limits how far the flags may travel. The insertion search
 * then reads resting frames and decides which clip gives way. Scroll zones are judged separately,
 * from window coordinates.
 */
#include "TimelineViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace TimelineViewGeometry {

namespace {

// Points on the bottom and left edges are in, those on the top and right edges out.
bool halfOpenContains(const QRectF& rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top() &&
           point.y() < rect.top() + rect.height();
}

} // namespace

// Rounds toward zero on both sides: with a step of 10, 37.8 becomes 30 and -37.8 becomes -30.
// Without a positive step the fraction survives.
double reduceToStep(double value, int step)
{
    if (step <= 0) {
        return value;
    }
    const int whole = int(value);
    return whole - whole % step;
}

// Flags at 100 (width 50) and 200 (width 30) on main tracks come out at 100 and 150. A flag on
// another track keeps its own origin and does not break the chain.
QList<double> packedFlagOrigins(const QList<DragFlag>& flags)
{
    QList<double> origins;
    const DragFlag* previousMain = nullptr;
    double previousMainOrigin = 0;
    for (const DragFlag& flag : flags) {
        double origin = flag.originX;
        if (flag.mainTrack) {
            if (previousMain) {
                origin = previousMainOrigin + previousMain->width;
            }
            previousMain = &flag;
            // Carries the packed origin on, not the flag's own, so a third flag follows the second
            // one's new place.
            previousMainOrigin = origin;
        }
        origins.append(origin);
    }
    return origins;
}

DragPoints sortCurrentDraggingPoint(DragPoints points, int minMouseMoveOffset, int step, const QList<DragFlag>& flags,
                                    const QList<QRectF>& clipRects)
{
    points.mouseDownX = reduceToStep(points.mouseDownX, step);
    if (points.currentX - points.mouseDownX < minMouseMoveOffset) {
        points.currentX = points.mouseDownX + minMouseMoveOffset;
    }
    const double dx = reduceToStep(double(int(points.currentX - points.mouseDownX)), step);
    // At least 10 px, so edges still catch when the step is small or 0.
    const double snap = std::max(step, 10);
    for (const DragFlag& flag : flags) {
        const double ox = flag.originX;
        const double fw = flag.width;
        const double fx = ox + dx;
        // The first match in flag order, then clip order, wins, even if a later edge is nearer.
        // With a flag at 100, width 50, moved by 43, its right edge is at 193; a clip starting at
        // 200 is 7 px away, so the move becomes 50.
        for (const QRectF& r : clipRects) {
            const double w = r.width();
            if (std::abs(r.x() - fx) <= snap) {
                points.currentX = points.mouseDownX + r.x() - ox;
            } else if (std::abs(r.x() - fx - fw) <= snap) {
                points.currentX = points.mouseDownX + r.x() - fw - ox;
            } else if (std::abs(r.x() + w - fx) <= snap) {
                points.currentX = points.mouseDownX + r.x() + w - ox + 1;
            } else if (std::abs(r.x() + w - fx - fw) <= snap) {
                points.currentX = points.mouseDownX + r.x() + w - ox - fw + 1;
            } else {
                continue;
            }
            // A snapped position skips the final quantizing, which could pull the edge off the
            // clip again.
            return points;
        }
    }
    points.currentX = reduceToStep(points.currentX, step);
    return points;
}

int flagsOffset(int dx, const QList<DragFlag>& flags, int videoTrackLengthPixel)
{
    int limit = -1;
    for (const DragFlag& flag : flags) {
        const double ox = flag.originX;
        if (flag.mainTrack && limit < 0) {
            // With a track length of 500 and the first main flag at 200 the limit is 300, so a dx
            // of 400 is cut to 300.
            limit = int(videoTrackLengthPixel - ox);
        }
        if (dx + ox < 0) {
            dx = int(-ox);
        }
        if (limit >= 0) {
            dx = std::min(dx, limit);
        }
    }
    return dx;
}

// Treats the flags as one block from the leftmost to the rightmost edge. The clips must be in
// left-to-right order, because the entry after a match is taken as its right-hand neighbour.
Insertion insertionPoint(const QList<QRectF>& flagFrames, const QList<QRectF>& clipRects)
{
    Insertion insertion;
    if (flagFrames.isEmpty()) {
        return insertion;
    }
    int left = int(flagFrames.first().x());
    int right = int(flagFrames.first().x() + flagFrames.first().width());
    for (const QRectF& frame : flagFrames) {
        left = std::min(left, int(frame.x()));
        right = std::max(right, int(frame.x() + frame.width()));
    }
    for (qsizetype i = 0; i < clipRects.size(); ++i) {
        const QRectF& r = clipRects[i];
        const double w = r.width();
        // A clip starts inside the block: for a block from 150 to 250 and a clip at 200, the clip
        // moves by 50.
        if (r.x() > left && r.x() < right) {
            insertion.insertIndex = int(i);
            insertion.shift = int(right - r.x());
            break;
        }
        if (r.x() <= left && left <= r.x() + w / 2) {
            // The block's left edge is in the clip's left half, so the block takes the clip's
            // start. The new right edge needs the old left one and must be computed first.
            right = right - left + int(r.x());
            left = int(r.x());
            insertion.insertIndex = int(i);
            insertion.shift = int(right - r.x());
            break;
        }
        if (r.x() + w / 2 < left && left <= r.x() + w) {
            // In the right half the block goes behind the clip, and the next clip moves only if
            // the block now reaches past its start.
            const int newLeft = int(r.x() + w);
            right = right - left + newLeft;
            left = newLeft;
            if (i + 1 < clipRects.size() && right > clipRects[i + 1].x()) {
                insertion.insertIndex = int(i + 1);
                insertion.shift = int(right - clipRects[i + 1].x());
            }
            break;
        }
    }
    insertion.left = left;
    return insertion;
}

AutoScroll autoScrollZone(QPointF pointer, QSizeF windowSize, QPointF scrollParentOrigin, const QRectF& visible,
                          const QRectF& scrollFrame, QSizeF viewSize)
{
    const double W = windowSize.width();
    const double H = windowSize.height();
    // A visible width of 1000 gives a speed of 50; the floor of 30 holds up to 600.
    const int sideSpeed = std::max(30, int(visible.width() / 20));
    AutoScroll scroll;
    const QRectF leftZone(0, 0, scrollFrame.x() + 30, H);
    // Each zone also asks whether there is hidden content on that side, so scrolling ends at the
    // view's edge.
    if (halfOpenContains(leftZone, pointer) && visible.x() > 0) {
        scroll = {0, sideSpeed};
    }
    const double rightStart = scrollFrame.x() + visible.width() - 30;
    if (halfOpenContains(QRectF(rightStart, 0, W - rightStart, H), pointer) &&
        viewSize.width() > visible.x() + visible.width()) {
        scroll = {1, sideSpeed};
    }
    const double topStart = visible.height() + scrollParentOrigin.y() - 30;
    if (halfOpenContains(QRectF(0, topStart, W, H - topStart), pointer) &&
        viewSize.height() > visible.y() + visible.height()) {
        scroll = {2, 15};
    }
    if (halfOpenContains(QRectF(0, 0, W, scrollParentOrigin.y() + 45), pointer) && visible.y() > 0) {
        scroll = {3, 15};
    }
    return scroll;
}

} // namespace TimelineViewGeometry
