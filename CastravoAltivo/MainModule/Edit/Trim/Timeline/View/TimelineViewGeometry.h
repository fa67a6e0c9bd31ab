#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The pixel rules of moving clips on the timeline, apart from the widgets so they can be checked
// alone. Coordinates are the timeline view's own, with the origin at the bottom left.
namespace TimelineViewGeometry {

// One drag flag of a move: where it started (its packed origin), how wide it is, and whether it
// lies on a main (video or audio) track.
struct DragFlag {
    double originX = 0;
    double width = 0;
    bool mainTrack = true;
};

// Truncates to an integer and drops the remainder modulo `step`; a step of 0 (or less) leaves the
// value as it is.
double reduceToStep(double value, int step);

// The flags' origins once the main-track flags are packed: each one starts where the previous
// main-track flag ends, so selected clips with gaps between them travel as one block.
QList<double> packedFlagOrigins(const QList<DragFlag>& flags);

// The press point and the pointer of a move step, in x.
struct DragPoints {
    double mouseDownX = 0;
    double currentX = 0;
};
// Quantizes the move to `step`, keeps every flag right of 0 (`minMouseMoveOffset` is minus the
// leftmost flag's x) and snaps a flag edge within max(step, 10) px onto the left edge of a clip,
// or 1 px after its right edge. `clipRects` are the resting rectangles of the clips other than
// the pressed one.
DragPoints sortCurrentDraggingPoint(DragPoints points, int minMouseMoveOffset, int step, const QList<DragFlag>& flags,
                                    const QList<QRectF>& clipRects);

// The offset that places the flags: none starts left of 0, and the first main-track flag never
// starts beyond `videoTrackLengthPixel`.
int flagsOffset(int dx, const QList<DragFlag>& flags, int videoTrackLengthPixel);

// Where the resting block would go among the clips of its track: the block's (possibly moved)
// left edge, the first clip that moves aside (-1 for none) and by how much.
struct Insertion {
    int left = 0;
    int insertIndex = -1;
    int shift = 0;
};
Insertion insertionPoint(const QList<QRectF>& flagFrames, const QList<QRectF>& clipRects);

// Automatic scrolling while moving. Directions: -1 none, 0 left, 1 right, 2 up, 3 down.
struct AutoScroll {
    int direction = -1;
    int speed = 0;
};
// `pointer` and `scrollParentOrigin` in window coordinates (bottom left), `windowSize` the
// window's, `visible` the view's visible rectangle, `scrollFrame` the scroll view's frame, and
// `viewSize` the timeline view's size. The later zone wins where two apply.
AutoScroll autoScrollZone(QPointF pointer, QSizeF windowSize, QPointF scrollParentOrigin, const QRectF& visible,
                          const QRectF& scrollFrame, QSizeF viewSize);

} // namespace TimelineViewGeometry
