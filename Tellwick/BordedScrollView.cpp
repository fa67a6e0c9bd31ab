#include "BordedScrollView.h"

#include "TellwickColors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

BordedScrollView::BordedScrollView(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(1, 1, 1, 1);
}

bool BordedScrollView::event(QEvent* event)
{
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Paint) {
        // The ring between the bounds grown and shrunk by 2; inside the widget only its inner
        // half shows, of which the outermost line is filled.
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRect(QRectF(rect()).adjusted(-2, -2, 2, 2));
        ring.addRect(QRectF(rect()).adjusted(2, 2, -2, -2));
        QPainter painter(this);
        painter.save();
        painter.setClipPath(ring);
        QPainterPath border;
        border.setFillRule(Qt::OddEvenFill);
        border.addRect(QRectF(rect()));
        border.addRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.fillPath(border, TellwickColors::grey177());
        painter.restore();
    }
    return handled;
}
