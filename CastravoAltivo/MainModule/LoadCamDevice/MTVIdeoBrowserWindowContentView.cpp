/*
 * Fills the widget's whole rectangle with an antialiased rounded grey shape; the corners outside
 * the path stay unpainted, so what lies behind shows through.
 */
#include "MainModule/LoadCamDevice/MTVIdeoBrowserWindowContentView.h"

#include <QPainter>
#include <QPainterPath>

MTVIdeoBrowserWindowContentView::MTVIdeoBrowserWindowContentView(QWidget* parent) : QWidget(parent) {}

void MTVIdeoBrowserWindowContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, QColor(213, 213, 213));
}
