/*
 * Paints a banner with a short stepped shadow along its origin edge. The layers go down in order:
 * the inherited panel, the banner colour over the full view, then the strips.
 */
#include "Foundation/CocoaControl/View/GradientBackgroundView.h"

#include <QPainter>

#include <algorithm>

// Each channel drops by 2 per band and stops at 0: a channel of 200 gives 200, 198, 196, 194, 192
// for bands 0 to 4.
QColor GradientBackgroundView::bandColor(const QColor& background, int band)
{
    const int lower = 2 * band;
    return QColor(std::max(0, background.red() - lower), std::max(0, background.green() - lower),
                  std::max(0, background.blue() - lower));
}

void GradientBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    beginViewCoordinates(painter);
    drawPanel(painter);
    const ThemeColor banner = backgroundColor().isNull() ? ThemeColor::bannerGroundColor() : backgroundColor();
    painter.fillRect(QRectF(0, 0, width(), height()), banner.color());
    const QColor base = ThemeColor::backgroundColor().color();
    for (int band = 0; band < 5; ++band) {
        painter.fillRect(QRectF(0, 2 * band, width(), 2), bandColor(base, band));
    }
}
