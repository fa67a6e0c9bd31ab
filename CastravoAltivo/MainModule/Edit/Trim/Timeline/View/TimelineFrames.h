#pragma once

#include <QPointF>
#include <QRectF>

class QWidget;

// The timeline view and its track views have their origin at the bottom left; these convert a
// child's frame between that and Qt's top-left geometry, so the layout rules keep their numbers.
namespace TimelineFrames {

// The view's frame in its parent's bottom-left coordinates (its Qt geometry without a parent).
QRectF frameOf(const QWidget* view);
void setFrame(QWidget* view, const QRectF& frame);
// A point in the view's own bottom-left coordinates, from screen coordinates.
QPointF unflippedPointFromGlobal(const QWidget* view, QPointF global);
// The part of the view its ancestors leave visible, in its own Qt coordinates.
QRectF visibleRectOf(const QWidget* view);
// The same in the view's own bottom-left coordinates.
QRectF unflippedVisibleRectOf(const QWidget* view);
// A clip view's (or any track child's) frame in the timeline view: its frame with the track's
// frame origin y added.
QRectF frameInTimeline(const QWidget* trackChild);
// A child shown unless someone hid it on purpose.
bool isExplicitlyHidden(const QWidget* view);

} // namespace TimelineFrames
