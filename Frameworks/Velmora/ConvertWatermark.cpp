/*
 * Draws an item's watermark, a picture or a line of text, into an image of its own for the caller
 * to lay over the output. The stored rectangle is in fractions of the output size, so one setting
 * fits different resolutions.
 */
#include "Velmora/ConvertWatermark.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QuestrelGeometry.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ConvertWatermark {

QImage render(const IM_MediaItem& item, QSize output, QPoint* at, QString* error)
{
    // `error` must not be null; `at` is written only when a picture is returned.
    error->clear();
    const tagWatermarkEffect& mark = *item.watermarkEffect();
    // At 1920x1080, a rectangle of x 0.1, y 0.1, width 0.5 and height 0.25 becomes 960x270 pixels
    // at (192, 108). Parts outside the output are cut off, and the mark is then centred in what
    // remains.
    const QRect area =
        QRect(int(std::lround(mark.rect.x() * output.width())), int(std::lround(mark.rect.y() * output.height())),
              int(std::lround(mark.rect.width() * output.width())),
              int(std::lround(mark.rect.height() * output.height())))
            .intersected(QRect(QPoint(0, 0), output));
    if (area.isEmpty() || (!item.useImageWatermark() && mark.text.isEmpty())) {
        IM_Logger::share().logInfo("The watermark of %s has nothing to show; left out.",
                                   qUtf8Printable(item.mediaPath()));
        return {};
    }
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the picture before the
        // picture is converted.
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::clamp(mark.opacity, 0, 100) / 100.0);
        if (item.useImageWatermark()) {
            const QImage image(mark.imagePath);
            if (image.isNull()) {
                *error = QStringLiteral("The watermark picture \"%1\" cannot be read.").arg(mark.imagePath);
                return {};
            }
            drawAsCenterInRect(painter, image, QRectF(picture.rect()));
        } else {
            QFont font = mark.fontName.isEmpty() ? QFont() : QFont(mark.fontName);
            // setPixelSize() needs a size above 0.
            int pixels = std::max(1, int(mark.fontSize));
            font.setPixelSize(pixels);
            // A text wider than its rectangle is made smaller rather than cut.
            while (pixels > 4 && QFontMetrics(font).horizontalAdvance(mark.text) > picture.width()) {
                // Each step takes a tenth off, rounded down: 40, 36, 32, 28. The loop ends at 4
                // pixels, where a very long text may still be too wide.
                pixels = pixels * 9 / 10;
                font.setPixelSize(pixels);
            }
            painter.setFont(font);
            painter.setPen(mark.color.isValid() ? mark.color : QColor(Qt::white));
            painter.drawText(picture.rect(), Qt::AlignCenter, mark.text);
        }
    }
    *at = area.topLeft();
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace ConvertWatermark
