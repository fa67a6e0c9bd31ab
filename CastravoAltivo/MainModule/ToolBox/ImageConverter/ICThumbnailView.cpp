/*
 * Keeps one picture and repaints from it on demand. Painting and resolvedImageFrame go through the
 * same fitting, so the frame a caller asks for matches what is drawn at the widget's current size.
 */
#include "MainModule/ToolBox/ImageConverter/ICThumbnailView.h"

#include "MainModule/ToolBox/ImageConverter/ImageDrawingOperations.h"

#include <QPainter>

void ICThumbnailView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

QRectF ICThumbnailView::resolvedImageFrame() const
{
    return m_image.isNull() ? QRectF() : fittingSizeToBounds(QRectF(rect()), QSizeF(m_image.size()));
}

void ICThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(resolvedImageFrame(), m_image);
    }
}
