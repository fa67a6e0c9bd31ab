/*
 * Fills the whole box with one flat colour in place of the inherited painting, so the corner mask
 * and top line are not drawn.
 */
#include "Foundation/CocoaControl/View/GradientBackgroundBox.h"

#include <QPainter>

void GradientBackgroundBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(),
                     (backgroundColor().isNull() ? ThemeColor::bannerGroundColor() : backgroundColor()).color());
}
