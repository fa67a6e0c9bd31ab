/*
 * Removes the frame and the horizontal scroll bar, and emits contentBoundsChanged after the base
 * class has handled a scroll or resize, so receivers read updated geometry.
 */
#include "MainModule/LoadCamDevice/MTScrollView.h"

MTScrollView::MTScrollView(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void MTScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    emit contentBoundsChanged();
}

void MTScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    emit contentBoundsChanged();
}
