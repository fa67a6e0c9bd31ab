/*
 * Converts widget frames, points and visible areas between Qt's top-left geometry and bottom-left
 * coordinates, using the parent's height for frames and the view's own height for points.
 */
#include "TimelineFrames.h"

#include "Platform/Geometry.h"

#include <QWidget>

namespace TimelineFrames {

QRectF frameOf(const QWidget* view)
{
    const QRectF geometry(view->geometry());
    const QWidget* parent = view->parentWidget();
    return parent ? Geometry::flipped(geometry, parent->height()) : geometry;
}

void setFrame(QWidget* view, const QRectF& frame)
{
    const QWidget* parent = view->parentWidget();
    const QRectF geometry = parent ? Geometry::flipped(frame, parent->height()) : frame;
    view->setGeometry(geometry.toRect());
}

QPointF unflippedPointFromGlobal(const QWidget* view, QPointF global)
{
    return Geometry::flipped(view->mapFromGlobal(global), view->height());
}

QRectF visibleRectOf(const QWidget* view)
{
    QRectF visible(view->rect());
    QPoint offset(0, 0);
    // The offset sums the positions up to each ancestor, which brings that ancestor's rectangle
    // into the view's coordinates. A view at x -100 in a parent 300 wide shows its pixels from 100
    // to 400.
    for (const QWidget* w = view; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        offset += w->pos();
        visible &= QRectF(w->parentWidget()->rect()).translated(-offset);
    }
    return visible;
}

QRectF unflippedVisibleRectOf(const QWidget* view)
{
    return Geometry::flipped(visibleRectOf(view), view->height());
}

QRectF frameInTimeline(const QWidget* trackChild)
{
    QRectF frame = frameOf(trackChild);
    if (const QWidget* track = trackChild->parentWidget()) {
        frame.translate(0, frameOf(track).y());
    }
    return frame;
}

bool isExplicitlyHidden(const QWidget* view)
{
    // Qt also reports a child that was never shown as hidden, hence the second test.
    return view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

} // namespace TimelineFrames
