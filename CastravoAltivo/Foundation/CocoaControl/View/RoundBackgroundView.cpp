/*
 * Paints a rounded panel from a single path, the fill first so that the outline stays visible on
 * top.
 */
#include "Foundation/CocoaControl/View/RoundBackgroundView.h"

#include <QPainter>
#include <QPainterPath>

RoundBackgroundView::RoundBackgroundView(QWidget* parent)
    : QWidget(parent), m_bgColor(ThemeColor::titleBarColor()), m_bordColor(ThemeColor::titleBarColor())
{
}

void RoundBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // The pen is centred on the path, so only the inner half of its 1-point width survives this
    // clip.
    painter.setClipPath(path);
    painter.fillPath(path, m_bgColor.color());
    painter.strokePath(path, QPen(m_bordColor.color(), 1));
}
