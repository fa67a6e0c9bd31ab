/*
 * Turns the value into a rate when it is set and passes that share of the width to the image bar
 * drawing: 30 of 100 in a widget 200 wide gives 60.
 */
#include "Foundation/CocoaControl/Control/CustomerProgressView.h"

#include "Foundation/CocoaControl/Cell/ImageProgressBar.h"

#include <QPainter>

CustomerProgressView::CustomerProgressView(QWidget* parent) : QWidget(parent) {}

void CustomerProgressView::setValue(float value)
{
    m_value = value;
    m_rate = m_maxValue > 0 ? value / m_maxValue : 0;
    update();
}

void CustomerProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ImageProgressBar::draw(painter, m_bgImage, m_fillImage, m_redianLength, size(), m_rate * width());
}
