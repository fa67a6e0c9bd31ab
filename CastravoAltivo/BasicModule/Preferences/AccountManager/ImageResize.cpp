/*
 * Scales an image to an exact size on a transparent canvas, without keeping its proportions.
 */
#include "BasicModule/Preferences/AccountManager/ImageResize.h"

#include "Basterra/IM_Logger.h"

#include <QPainter>

namespace ImageResize {

QImage imageResize(const QImage& image, const QSizeF& size)
{
    const QSize target = size.toSize();
    if (image.isNull() || target.isEmpty()) {
        IM_Logger::share().logInfo("Invalid Image");
        return QImage();
    }
    QImage result(target, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode copies the pixels together with their alpha instead of blending them with the
    // canvas.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(QPoint(0, 0), target), image);
    return result;
}

} // namespace ImageResize
