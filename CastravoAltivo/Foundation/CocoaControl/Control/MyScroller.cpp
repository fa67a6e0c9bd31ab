/*
 * Passes construction straight to ImageScroller and overrides showRect to write the rectangle's
 * size and origin to the debug log.
 */
#include "Foundation/CocoaControl/Control/MyScroller.h"

#include "Basterra/IM_Logger.h"

MyScroller::MyScroller(Qt::Orientation orientation, QWidget* parent) : ImageScroller(orientation, parent) {}

void MyScroller::showRect(const QRectF& rect) const
{
    IM_Logger::share().logDebug("rect width:%f height:%f x:%f y:%f", rect.width(), rect.height(), rect.x(), rect.y());
}
