/*
 * Lays the slices side by side in one row of a transparent picture and describes the same
 * rectangles in XML. Both passes over the list must step by the same amount, width plus one, or
 * the XML would point at the wrong pixels.
 */
#include "support/SliceSheetFixture.h"

#include <QDir>
#include <QFile>
#include <QPainter>

QString SliceSheetFixture::write(const QString& folder, const QString& sheet, const QList<Slice>& slices)
{
    QDir().mkpath(folder);
    // Starting from 1 keeps the picture valid for an empty list. Slices 10 and 20 wide give a
    // width of 1 + 11 + 21 = 33 and x positions 0 and 11, with one transparent column after each.
    int width = 1;
    int height = 1;
    for (const Slice& slice : slices) {
        width += slice.size.width() + 1;
        height = std::max(height, slice.size.height());
    }
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QString xml = QStringLiteral("<slicesheet image=\"%1.png\">\n").arg(sheet);
    int x = 0;
    for (const Slice& slice : slices) {
        const QRect area(x, 0, slice.size.width(), slice.size.height());
        painter.fillRect(area, slice.capColor);
        // The centre is painted over the cap colour, leaving the caps as a border. Fractional caps
        // are truncated here but written unrounded to the XML.
        painter.fillRect(area.adjusted(int(slice.caps.left()), int(slice.caps.top()), -int(slice.caps.right()),
                                       -int(slice.caps.bottom())),
                         slice.centre);
        xml += QStringLiteral("  <slice name=\"%1\" x=\"%2\" y=\"0\" width=\"%3\" height=\"%4\" left=\"%5\" "
                              "top=\"%6\" right=\"%7\" bottom=\"%8\"/>\n")
                   .arg(slice.name)
                   .arg(x)
                   .arg(slice.size.width())
                   .arg(slice.size.height())
                   .arg(slice.caps.left())
                   .arg(slice.caps.top())
                   .arg(slice.caps.right())
                   .arg(slice.caps.bottom());
        x += slice.size.width() + 1;
    }
    // The painter must be finished with the picture before it is saved.
    painter.end();
    xml += QStringLiteral("</slicesheet>\n");
    picture.save(folder + QLatin1Char('/') + sheet + QStringLiteral(".png"));
    const QString path = folder + QLatin1Char('/') + sheet + QStringLiteral(".xml");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(xml.toUtf8());
    return path;
}
