/*
 * Fills its whole area with one theme colour, asked for its value at each paint; a null colour
 * paints nothing.
 */
#include "BasicModule/FormatSelector/FSColorView.h"

#include <QPainter>

FSColorView::FSColorView(QWidget* parent) : QWidget(parent) {}

void FSColorView::setColor(const ThemeColor& color)
{
    m_color = color;
    update();
}

void FSColorView::paintEvent(QPaintEvent*)
{
    if (m_color.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), m_color.color());
}
