/*
 * Draws a site's icon in code from a small table of names, colours and initials, so no image files
 * are needed. The name is matched exactly, and a name outside the table yields a null image.
 */
#include "BasicModule/Preferences/AccountManager/SiteIcon.h"

#include <QFont>
#include <QPainter>

namespace SiteIcon {

QImage iconForSlice(const QString& slice)
{
    const struct {
        const char* slice;
        QRgb colour;
        char initial;
    } icons[] = {{"youtube_a", 0xffd9363e, 'Y'},
                 {"facebook_a", 0xff3b5bab, 'F'},
                 {"vimoe_a", 0xff2aa7d8, 'V'},
                 {"lynda_a", 0xffe0a21c, 'L'},
                 {"nicovideo_a", 0xff6d6d6d, 'N'}};
    for (const auto& icon : icons) {
        if (slice != QLatin1String(icon.slice)) {
            continue;
        }
        // The disc leaves a margin of 2 pixels on each side (2 + 60 + 2 = 64), which keeps its
        // smoothed edge from being cut off.
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(icon.colour));
        painter.drawEllipse(QRectF(2, 2, 60, 60));
        QFont font;
        font.setPixelSize(34);
        font.setBold(true);
        painter.setFont(font);
        // The pen was switched off so that the disc has no outline; text is drawn with the pen, so
        // it must be set again.
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QString(QLatin1Char(icon.initial)));
        return image;
    }
    return QImage();
}

} // namespace SiteIcon
