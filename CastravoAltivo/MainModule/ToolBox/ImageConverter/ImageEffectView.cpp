/*
 * Applies the controller's edits to the source picture and paints the result. updatePreview()
 * crops, then orients, then loads the filter; paintEvent() only draws what the filter holds, so an
 * edit shows after the next updatePreview().
 */
#include "MainModule/ToolBox/ImageConverter/ImageEffectView.h"

#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageDrawingOperations.h"

#include <QPainter>

#include <cstdio>

void ImageEffectView::updatePreview()
{
    if (!m_item) {
        return;
    }
    if (m_image.isNull()) {
        std::fprintf(stderr, "gen cgImage failed....\n");
        return;
    }
    QImage picture = m_image;
    const QRectF cropRect = m_item->cropRect();
    // An empty or full-size crop means no crop. The rectangle refers to the picture before its
    // turn.
    if (cropRect != m_item->orignalRect() && !cropRect.isEmpty()) {
        picture = crop(picture, cropRect);
    }
    picture = CGRotatedAndFlipedImage(picture, static_cast<int64_t>(m_item->imageOrientation()));
    // Loading resets the controls, so it must precede the three setters.
    m_filter.setCGImageRef(picture);
    m_filter.setSaturation(m_item->saturation());
    m_filter.setBrightness(m_item->brightness());
    m_filter.setContrast(m_item->contrast());
    update();
}

void ImageEffectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QSizeF size = m_filter.imageSize();
    if (size.isEmpty()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_filter.drawFilteredImage(painter, fittingSizeToBounds(QRectF(rect()), size));
}
