/*
 * Accepts presses, releases and moves, because QWidget's default handlers ignore them and Qt then
 * offers them to the parent.
 */
#include "Foundation/CocoaControl/View/EventBlockBackgroundView.h"

#include <QMouseEvent>

void EventBlockBackgroundView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void EventBlockBackgroundView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void EventBlockBackgroundView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}
