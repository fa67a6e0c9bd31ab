#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The pixel rules of a clip view's hover zones and trims, apart from the widget. Zones are in the
// clip view's own coordinates; frames are in its track's (x is the same in every view of the
// timeline).
namespace ClipViewGeometry {

enum DragType { DragTypeNone = 0, DragTypeMove = 1, DragTypeLeftTrim = 2, DragTypeRightTrim = 3 };

inline constexpr double kTrimZoneWidth = 10;
inline constexpr int kSnapDistance = 10;

// The 10 px zones at both ends; empty for a clip of 20 px or less, which is a move zone whole.
QRectF acceptLeftTrimArea(QSizeF size);
QRectF acceptRightTrimArea(QSizeF size);
// The zone under `point` (left trim, right trim or move), or none outside the bounds.
DragType dragTypeAt(QPointF point, QSizeF size);

// How far the trimmed edge moves (positive to the right), and whether a limit stopped it: the
// media before the clip (`minLeftTrimPixel`, 0 or negative), after it (`maxRigthTrimPixel`), or
// the shortest clip width `minWidth`.
struct TrimDistance {
    int distance = 0;
    bool limited = false;
};
TrimDistance leftOrRightTrimDistance(int dragType, double pointerX, const QRectF& frame, int minWidth,
                                     int minLeftTrimPixel, int maxRigthTrimPixel);
// The trimmed clip's rectangle (`frame` in the timeline view's coordinates); empty for other drags.
QRectF leftOrRightTrimRect(int dragType, const QRectF& frame, int distance);

// Where a trimmed edge snaps: onto an edge of another clip within `snap` px (the first such clip,
// its index in `frames`), onto the clip's own right edge, or nowhere.
struct TrimSnap {
    enum Kind { OtherClip, OwnRightEdge, Free } kind = Free;
    int index = -1;
    double x = 0;
};
TrimSnap trimSnap(double pointerX, const QList<QRectF>& frames, int ownIndex, int snap);

} // namespace ClipViewGeometry
