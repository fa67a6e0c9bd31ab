/*
 * Paints a panel as an optional colour with images on top. Three-part mode takes precedence over
 * the single image and, when a part is missing, leaves just the colour instead of falling back to
 * it. Otherwise the single image is stretched or centred.
 */
#include "Foundation/CocoaControl/View/ImageBackgroundView.h"

#include <QPainter>

ImageBackgroundView::ImageBackgroundView(QWidget* parent) : QWidget(parent) {}

void ImageBackgroundView::setBackgroundImage(const QImage& image)
{
    m_backgroundImage = image;
    update();
}

void ImageBackgroundView::setIsThreePartMode(bool threePart)
{
    m_threePartMode = threePart;
    // Schedules a repaint, which the setters for the three part images do not do.
    update();
}

void ImageBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    // A default QColor is invalid, so with no colour set nothing is filled here.
    if (m_backgroundColor.isValid()) {
        painter.fillRect(bounds, m_backgroundColor);
    }
    if (m_threePartMode) {
        if (m_leftPartImg.isNull() || m_middlePartImg.isNull() || m_rightPartImg.isNull()) {
            return;
        }
        // Sizes are in device-independent units: a cap 20 pixels wide at pixel ratio 2 takes 10
        // units, and with two such caps a 100-unit panel leaves 80 for the middle.
        const qreal left = m_leftPartImg.deviceIndependentSize().width();
        const qreal right = m_rightPartImg.deviceIndependentSize().width();
        painter.drawImage(QRectF(0, 0, left, bounds.height()), m_leftPartImg);
        painter.drawImage(QRectF(left, 0, bounds.width() - left - right, bounds.height()), m_middlePartImg);
        painter.drawImage(QRectF(bounds.width() - right, 0, right, bounds.height()), m_rightPartImg);
        return;
    }
    if (m_backgroundImage.isNull()) {
        return;
    }
    if (m_sourceOverMode) {
        painter.drawImage(bounds, m_backgroundImage);
        return;
    }
    const QSizeF size = m_backgroundImage.deviceIndependentSize();
    // A 40 by 20 image in a 100 by 60 panel starts at 30, 20. A larger image gets a negative
    // offset and is cropped evenly on both sides.
    painter.drawImage(QRectF(QPointF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2), size),
                      m_backgroundImage);
}
