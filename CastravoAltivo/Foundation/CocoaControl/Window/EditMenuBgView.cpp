/*
 * Fills the widget's rectangle with one antialiased path, leaving the pixels outside the corner
 * curves unpainted.
 */
#include "Foundation/CocoaControl/Window/EditMenuBgView.h"

#include <QPainter>
#include <QPainterPath>

void EditMenuBgView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(path, Qt::white);
}
