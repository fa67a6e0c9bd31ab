/*
 * Keeps the source picture unfiltered and recomputes the effect from it for each draw or output
 * request, so changed controls never compound, at the cost of filtering again on every paint.
 */
#include "MainModule/ToolBox/ImageConverter/ImageFilter.h"

#include "MainModule/ToolBox/ImageConverter/ImageDrawingOperations.h"

void ImageFilter::setCGImageRef(const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    m_image = image;
    applyAllEffects();
}

QImage ImageFilter::createOutputImage() const
{
    if (m_image.isNull()) {
        return {};
    }
    return CGCreateEffectImage(m_image, &m_controls);
}

void ImageFilter::drawFilteredImage(QPainter& painter, const QRectF& rect) const
{
    if (m_image.isNull()) {
        return;
    }
    painter.drawImage(rect, createOutputImage());
}
