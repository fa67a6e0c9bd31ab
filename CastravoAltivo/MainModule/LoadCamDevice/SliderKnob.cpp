/*
 * Paints the knob as a child widget of its slider, which sets its size and position and does the
 * hit testing, since mouse events pass through.
 */
#include "MainModule/LoadCamDevice/SliderKnob.h"

#include <QPainter>

SliderKnob::SliderKnob(QWidget* parent) : QWidget(parent)
{
    // The knob only draws: presses go to the slider under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SliderKnob::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void SliderKnob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_image.isNull()) {
        painter.drawImage(QRectF(rect()), m_image);
        return;
    }
    // Without a pen the disc has no outline around its fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.0471f, 0.2627f, 0.1412f, 1.0f));
    painter.drawEllipse(QRectF(rect()));
}
