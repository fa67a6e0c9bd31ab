/*
 * Fills the widget with the theme's background, then erases a strip across it so that what lies
 * behind shows through.
 */
#include "MainModule/MediaPlayer/View/MediaPlayerControlBarView.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QPainter>

MediaPlayerControlBarView::MediaPlayerControlBarView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void MediaPlayerControlBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::backgroundColor());
    // Clear mode erases pixels; blending a transparent colour normally would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(QRectF(0, height() - 64 - 5, width(), 5), Qt::transparent);
}
