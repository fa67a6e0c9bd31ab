/*
 * Recolours, turns, crops, resizes and fits pictures through free functions that leave their
 * arguments alone. The image functions return a new or implicitly shared QImage, and a null source
 * gives a null result, so a chain of calls can be checked once at its end. CGRotatedAndFlipedImage
 * turns an orientation code into a turn and a mirror for rotatedAndFlipedImage, and CGCropImage
 * forwards to crop.
 */
#include "MainModule/ToolBox/ImageConverter/ImageDrawingOperations.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Clamping comes before scaling, so overshoot from strong contrast saturates instead of wrapping:
// 1.2 gives 255 and -0.1 gives 0. Rounding goes to the nearest step, so 0.5 (127.5) gives 128.
inline int clampByte(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace

QImage CGCreateImageContext(const QImage& image)
{
    if (image.isNull()) {
        return {};
    }
    QImage context(image.size(), image.format());
    if (!context.isNull()) {
        // A QImage built from a size and format holds uninitialised memory, so it must be filled
        // before use.
        context.fill(Qt::transparent);
    }
    return context;
}

QImage CGCreateEffectImage(const QImage& image, const ColorControls* controls)
{
    if (image.isNull()) {
        return {};
    }
    if (!controls || controls->isIdentity()) {
        // Shares the source's pixels and keeps its format; the filtered path below returns ARGB32.
        return image;
    }
    // One pass over ARGB32 rows; premultiplied input is unpremultiplied first so the controls
    // see the true colours.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull()) {
        return {};
    }
    const double sat = controls->saturation;
    const double bright = controls->brightness;
    const double con = controls->contrast;
    for (int y = 0; y < out.height(); ++y) {
        // If the source was ARGB32 already, `out` still shares its data; the non-const scanLine()
        // detaches it, so the caller's pixels are not overwritten.
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = row[x];
            double r = qRed(px) / 255.0;
            double g = qGreen(px) / 255.0;
            double b = qBlue(px) / 255.0;
            // The weights add up to 1, so a grey pixel equals its own luma and saturation leaves
            // it alone. With saturation 0 and the other controls at identity, pure red becomes
            // grey 54 (0.2125 * 255 = 54.19).
            const double luma = 0.2125 * r + 0.7154 * g + 0.0721 * b;
            r = (luma + sat * (r - luma) + bright - 0.5) * con + 0.5;
            g = (luma + sat * (g - luma) + bright - 0.5) * con + 0.5;
            b = (luma + sat * (b - luma) + bright - 0.5) * con + 0.5;
            row[x] = qRgba(clampByte(r), clampByte(g), clampByte(b), qAlpha(px));
        }
    }
    return out;
}

QImage rotatedAndFlipedImage(const QImage& image, int rotation, int flipMask)
{
    if (image.isNull()) {
        return {};
    }
    QTransform turn;
    switch (rotation) {
    case 1:
        // Qt's y axis points down, so positive angles turn clockwise and this one anticlockwise.
        turn.rotate(-90);
        break;
    case 2:
        turn.rotate(180);
        break;
    case 3:
        turn.rotate(90);
        break;
    default:
        break;
    }
    QImage out = rotation == 0 ? image : image.transformed(turn);
    if (out.isNull()) {
        return {};
    }
    // The mirror acts on the picture after its turn, so the axes are those of the result. Both
    // bits together (3) mirror both ways.
    const bool horizontal = flipMask & 1;
    const bool vertical = flipMask & 2;
    if (horizontal || vertical) {
        out = out.mirrored(horizontal, vertical);
    }
    return out;
}

// Codes 5 to 8 swap width and height. For code 5 the anticlockwise turn sends (x, y) to (y, w-1-x)
// and the vertical mirror then gives (y, x), a plain transpose; code 7 is the transpose across the
// other diagonal.
QImage CGRotatedAndFlipedImage(const QImage& image, int64_t orientation)
{
    switch (orientation) {
    case 2:
        return rotatedAndFlipedImage(image, 0, 1);
    case 3:
        return rotatedAndFlipedImage(image, 2, 0);
    case 4:
        return rotatedAndFlipedImage(image, 0, 2);
    case 5:
        return rotatedAndFlipedImage(image, 1, 2);
    case 6:
        return rotatedAndFlipedImage(image, 3, 0);
    case 7:
        return rotatedAndFlipedImage(image, 3, 2);
    case 8:
        return rotatedAndFlipedImage(image, 1, 0);
    default:
        return image;
    }
}

QRectF fittingSizeToBounds(const QRectF& bounds, const QSizeF& content)
{
    const double bw = bounds.width();
    const double bh = bounds.height();
    if (content.height() <= 0 || bh <= 0) {
        return {};
    }
    const double aspect = content.width() / content.height();
    // Bounds wider than the content: full height, with bars left and right. Content 100 by 100 in
    // bounds 200 by 100 gives x 50, width 100.
    if (bw / bh > aspect) {
        const double width = aspect * bh;
        return QRectF((bw - width) * 0.5, 0, width, bh);
    }
    // Otherwise full width, with bars above and below: content 400 by 100 in the same bounds gives
    // y 25, height 50.
    const double height = bw / aspect;
    return QRectF(0, (bh - height) * 0.5, bw, height);
}

QImage CGResizeImage(const QImage& image, int32_t width, int32_t height)
{
    QImage out;
    if (!image.isNull() && width > 0 && height > 0) {
        out = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The console, not the application's log: one line per resize.
    std::fprintf(
        stderr, "resize params:toWidth=%d,toHeight=%d,bitsPerComponent=%ld,bytesPerRow=%ld,alphaInfo=%d,success = %d\n",
        width, height, static_cast<long>(image.isNull() ? 0 : image.depth() / 4),
        static_cast<long>(out.isNull() ? 0 : out.bytesPerLine()), image.hasAlphaChannel() ? 1 : 0,
        out.isNull() ? 0 : 1);
    return out;
}

QImage crop(const QImage& image, const QRectF& rect)
{
    if (image.isNull() || rect.width() < 1 || rect.height() < 1) {
        return {};
    }
    // Fractions of a pixel are dropped, so a width of 10.7 gives 10 columns. The check above keeps
    // both sides at 1 or more.
    const QSize size(static_cast<int>(rect.width()), static_cast<int>(rect.height()));
    QImage out(size, image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull()) {
        return {};
    }
    out.fill(Qt::transparent);
    // An opaque source still needs a canvas with alpha here, or the parts of the rectangle outside
    // the picture could not stay transparent.
    if (!image.hasAlphaChannel()) {
        out = out.convertToFormat(QImage::Format_ARGB32);
        out.fill(Qt::transparent);
    }
    // The rectangle counts from the bottom; Qt's rows count from the top.
    const double top = image.height() - rect.y() - rect.height();
    // For a picture 100 high, a rectangle at y 10 with height 30 has its top at row 60.
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image, QRectF(rect.x(), top, size.width(), size.height()));
    painter.end();
    // With the rectangle wholly inside the picture no transparent pixel is left, so an opaque
    // source gets an opaque result back.
    if (!image.hasAlphaChannel() && QRectF(image.rect()).contains(QRectF(rect.x(), top, size.width(), size.height()))) {
        return out.convertToFormat(QImage::Format_RGB32);
    }
    return out;
}

QImage CGCropImage(const QImage& image, const QRectF& rect)
{
    return crop(image, rect);
}
