/*
 * Builds the test pictures in memory and the test clips with ffmpeg, and measures colours in the
 * results. A JPEG is encoded into a byte array first, so that an orientation segment can be
 * spliced in before the bytes reach the disk. The clip makers hand back what
 * MediaFixtures::madeWithFfmpeg gives them.
 */
#include "GifMakerTestSupport.h"

#include "support/MediaFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

namespace GifMakerTestSupport {

// The right half takes what is left over, so an odd width has no unpainted column: 5 pixels become
// 2 and 3. That matters because a new QImage starts with undefined pixels.
QImage halves(const QSize& size, const QColor& left, const QColor& right)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), left);
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    return image;
}

namespace {

// An APP1 segment holding only the EXIF orientation tag.
QByteArray exifOrientation(int orientation)
{
    // The explicit lengths here and below keep the zero bytes, at which a plain C string would
    // end.
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff.append("\x00\x01", 2);                         // one entry
    tiff.append("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, 1
    // A SHORT fills the first two bytes of the four-byte value field and the rest is padding:
    // orientation 6 gives 00 06 00 00.
    tiff.append(char(0)).append(char(orientation)).append(2, '\0');
    tiff.append(4, '\0'); // no next IFD
    QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The segment length counts its own two bytes but not the marker: 32 bytes of payload give 34,
    // written as 00 22.
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + payload;
}

} // namespace

bool saveJpeg(const QImage& image, const QString& path, int orientation)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The format is named here, so the content is JPEG whatever extension the path has.
    if (!QImageWriter(&buffer, "jpeg").write(image)) {
        return false;
    }
    // 0 means no EXIF segment at all.
    if (orientation != 0) {
        data.insert(2, exifOrientation(orientation)); // right after SOI
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// QRect's bottom() and right() are the last row and column inside it, hence the <= in both loops.
// An empty rectangle visits no pixel and gives an invalid colour instead of dividing by zero.
QColor averageColor(const QImage& image, const QRect& rect)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red();
            g += c.green();
            b += c.blue();
            ++n;
        }
    }
    return n == 0 ? QColor() : QColor(int(r / n), int(g / n), int(b / n));
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString clip(const QSize& size, double seconds)
{
    // Width and height must be even, because yuv420p halves both for its colour planes.
    const QString source =
        QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3").arg(size.width()).arg(size.height()).arg(seconds);
    // The name carries size and length, so clips with different arguments don't share a file: 160
    // × 120 for one second is gif-clip-160x120-1.mp4.
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("gif-clip-%1x%2-%3.mp4").arg(size.width()).arg(size.height()).arg(seconds),
        {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-f"), QStringLiteral("mp4")});
}

QString rotatedClip()
{
    const QString plain = clip({640, 360}, 1.0);
    if (plain.isEmpty()) {
        return {};
    }
    // A stream copy turns the rotate tag into a display matrix.
    return MediaFixtures::madeWithFfmpeg(QStringLiteral("gif-rotated.mp4"),
                                         {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                          QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
                                          QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"),
                                          QStringLiteral("-f"), QStringLiteral("mp4")});
}

QString blackStartClip()
{
    // Both sources need the same size for concat to join them. The result is half a second of
    // black and one second of plain white.
    return MediaFixtures::madeWithFfmpeg(
        QStringLiteral("gif-black-start.mp4"),
        {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=black:size=160x120:rate=25:duration=0.5[a];color=white:size=160x120:rate=25:"
                        "duration=1[b];[a][b]concat=n=2:v=1[out0]"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-f"), QStringLiteral("mp4")});
}

} // namespace GifMakerTestSupport
