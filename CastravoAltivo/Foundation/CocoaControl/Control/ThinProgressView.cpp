/*
 * Paints the track over the dirty area, then the done part from the left edge at the stored
 * fraction of the width.
 */
#include "Foundation/CocoaControl/Control/ThinProgressView.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QPaintEvent>
#include <QPainter>

ThinProgressView::ThinProgressView(QWidget* parent) : QWidget(parent) {}

void ThinProgressView::setProgress(double progress)
{
    // Negative values are stored as they come and draw only the track.
    m_progress = progress >= 1 ? 0.999 : progress;
    update();
}

void ThinProgressView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), ThemeColor::progressColor().color());
    if (m_progress > 0) {
        painter.fillRect(QRectF(0, 0, width() * m_progress, height()), ThemeColor::color_7B4DBC().color());
    }
}
