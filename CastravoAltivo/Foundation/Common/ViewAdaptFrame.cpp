/*
 * Resizes and shifts widgets by setting their geometry directly. Null views are ignored
 * throughout, and vertical position is never changed.
 */
#include "Foundation/Common/ViewAdaptFrame.h"

#include <QWidget>

namespace ViewAdaptFrame {

void frameToFitWithAlign(QWidget* view, int alignment, double padding, bool noLessThanOriginalPadding)
{
    if (!view) {
        return;
    }
    const QRect frame = view->geometry();
    // A widget without a layout or hint reports an invalid size of -1 by -1, which is raised to
    // zero here.
    const QSize fitting = view->sizeHint().expandedTo(QSize(0, 0));
    int width = fitting.width();
    int height = fitting.height();
    if (noLessThanOriginalPadding) {
        width = frame.width();
        height = frame.height();
        // Frame 100 and content 80 leave 10 a side. Padding 16 exceeds that, so the width becomes
        // 112; the right edge then needs x moved by -12, the centre by -6.
        if (padding > (frame.width() - fitting.width()) / 2.0) {
            width = int(fitting.width() + 2 * padding);
        }
    }
    int x = frame.x();
    if (alignment == AlignRightEdge) {
        x = frame.x() + frame.width() - width;
    } else if (alignment == AlignCentre) {
        x = int(frame.x() - (width - frame.width()) / 2.0);
    }
    view->setGeometry(x, frame.y(), width, height);
}

void moveHorizontally(QWidget* view, int dx)
{
    if (view) {
        moveToX(view, view->x() + dx);
    }
}

void moveToX(QWidget* view, int x)
{
    if (view) {
        view->move(x, view->y());
    }
}

void setMaxX(QWidget* view, int x)
{
    if (view) {
        view->move(x - view->width(), view->y());
    }
}

} // namespace ViewAdaptFrame
