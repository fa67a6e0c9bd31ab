/*
 * Builds small derived images: thumbnails, colour tiles, framed pictures, crops and reflections.
 * Most of the functions follow one path: reject or replace unusable input, get a clear canvas from
 * blank, paint on it, and return it as a new image, so the source is left unchanged. Canvases are
 * made one pixel per point, while sources may be denser, so sizes are converted through the device
 * pixel ratio wherever a source's own dimensions matter. Nothing is shared between calls.
 */
#include "Foundation/UIManager/ImageExtensions.h"

#include "Platform/Geometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Fractions are cut off and each side is held to at least one pixel, so 108.7 by 0.4 gives 108 by
// 1 and a painter can always be opened on a real image. The fill is needed because a new QImage
// starts with undefined pixels.
QImage blank(const QSizeF& size)
{
    QImage image(QSize(std::max(1, int(size.width())), std::max(1, int(size.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Both sides are replaced together: 50 by 0 gives the whole default size, not 50 by the default
// height.
QSizeF orDefault(const QSizeF& size, qreal width, qreal height)
{
    return size.width() > 0 && size.height() > 0 ? size : QSizeF(width, height);
}

QSizeF points(const QImage& image)
{
    return QSizeF(image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
}

// The source rectangle (pixels) of a centred cut of the image to the proportions of `target`.
QRectF centredCut(const QImage& image, const QSizeF& target)
{
    // Works in source pixels, and both sides of the target must be above zero because they are
    // divisors. The axis with more source pixels per target unit is the one trimmed. For a 400 by
    // 200 image and a 100 by 100 target, rw is 4 and rh is 2, so the width becomes 2 * 100 = 200
    // and the cut is x 100, y 0, 200 by 200.
    const qreal iw = int(image.width());
    const qreal ih = int(image.height());
    const qreal rw = iw / target.width();
    const qreal rh = ih / target.height();
    QSizeF cut(iw, ih);
    if (rw > rh) {
        cut.setWidth(rh * target.width());
    } else if (rw < rh) {
        cut.setHeight(rw * target.height());
    }
    return QRectF((iw - cut.width()) / 2, (ih - cut.height()) / 2, cut.width(), cut.height());
}

} // namespace

namespace ImageExtend {

QImage compositeThumbnail(const QImage& image, const QSizeF& size, const QImage& mask)
{
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    QImage out = blank(size);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), size), image, centredCut(image, size));
    // The mask goes on last and is stretched to the full size without a centred cut, so its
    // proportions should match the size asked for.
    if (!mask.isNull()) {
        painter.drawImage(QRectF(QPointF(), size), mask);
    }
    return out;
}

QImage prepareThumbnail(const QImage& image, const QSizeF& requested)
{
    if (image.isNull()) {
        return {};
    }
    const QSizeF size = orDefault(requested, 108, 72);
    const QSizeF source = points(image);
    // The larger ratio is taken so that both sides fit. A 216 by 72 point source in 108 by 72 has
    // ratios 2 and 1, so it is drawn 108 by 36 at y 18 with black above and below. A source
    // smaller than the canvas gets a scale below 1 and is enlarged.
    const float scale = float(std::max(source.width() / size.width(), source.height() / size.height()));
    QImage out = blank(size);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal w = source.width() / scale;
    const qreal h = source.height() / scale;
    painter.drawImage(QRectF((size.width() - w) / 2, (size.height() - h) / 2, w, h), image);
    return out;
}

QImage prepareSquareThumbnail(const QImage& image, const QSizeF& requested)
{
    if (image.isNull()) {
        return {};
    }
    const QSizeF size = orDefault(requested, 100, 100);
    QImage out = blank(size);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), size), image, centredCut(image, size));
    return out;
}

QImage generatePureColorImage(const QColor& color, const QSizeF& requested)
{
    // A size counts as empty as soon as one side is zero or negative, and then both sides take the
    // default.
    QImage out = blank(requested.isEmpty() ? QSizeF(64, 64) : requested);
    out.fill(color.isValid() ? color : QColor(Qt::white));
    return out;
}

QImage generateSingleLineImage(const QColor& color, const QSizeF& requested)
{
    const QSizeF size = requested.isEmpty() ? QSizeF(110, 35) : requested;
    // The line alone, on a clear image: filling first with the context's current colour (black
    // when none is set) would hide everything but the line.
    QImage out = blank(size);
    QPainter painter(&out);
    // One point above the bottom edge, in the image's bottom-left coordinates.
    painter.fillRect(Geometry::flipped(QRectF(0, 1, size.width(), 1), size.height()),
                     color.isValid() ? color : QColor(Qt::black));
    return out;
}

QImage generateBgImage(const QColor& color, const QImage& icon, const QSizeF& size)
{
    QImage out = blank(size.isEmpty() ? QSizeF(64, 64) : size);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    // The face follows the canvas's whole-pixel size, not the requested size, so it reaches the
    // edges even when the request had fractions.
    face.addRoundedRect(QRectF(QPointF(), QSizeF(out.size())), 2, 2);
    painter.fillPath(face, color.isValid() ? color : QColor(Qt::white));
    if (!icon.isNull()) {
        const QSizeF iconSize = points(icon);
        // The icon keeps its own point size, starts 8 from the left and is centred vertically: 32
        // high on a 64 high canvas gives y 16. It is not shrunk to fit, so a taller icon gets a
        // negative y and loses its top and bottom.
        painter.drawImage(QRectF(QPointF(8, (out.height() - iconSize.height()) / 2), iconSize), icon);
    }
    return out;
}

} // namespace ImageExtend

namespace ImageFrameDrawer {

QImage imageWithRoundRectSize(const QImage& image, const QSizeF& size, uint border)
{
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    QImage out = blank(size);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.save();
    QPainterPath frame;
    // A pen one wide is centred on its path, so the half-point inset keeps the outline inside the
    // canvas and on whole pixels.
    frame.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 5, 5);
    painter.fillPath(frame, Qt::white);
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawPath(frame);
    painter.restore();
    const QRectF destination(border, border, size.width() - 2.0 * border, size.height() - 2.0 * border);
    QRectF source(QPointF(), QSizeF(image.size()));
    // A portrait image is cut to the destination's proportions around its middle: 100 by 200 into
    // 80 by 40 gives s = 100 / 80 * 40 = 50, taken from y 75. Other images are stretched whole
    // into the destination. The width test guards the division when the borders use up the frame.
    if (image.height() > image.width() && destination.width() > 0) {
        const qreal s = image.width() / destination.width() * destination.height();
        source = QRectF(0, (image.height() - s) / 2, image.width(), s);
    }
    painter.drawImage(destination, image, source);
    return out;
}

QImage imageWithRoundSize(const QImage& image, const QSizeF& size, uint border)
{
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    QImage out = blank(size);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.save();
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawEllipse(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    painter.restore();
    // The larger scale makes the image cover the whole size. For 200 by 100 into 50 by 50 the
    // scale is 0.5, the cut is 100 by 100, and it starts at x 50.
    const qreal scale = std::max(size.width() / image.width(), size.height() / image.height());
    const QSizeF cut(size.width() / scale, size.height() / scale);
    const QRectF source((image.width() - cut.width()) / 2, (image.height() - cut.height()) / 2, cut.width(),
                        cut.height());
    QPainterPath clip;
    // Set after the disc is painted, so only the image is clipped. The image is still laid out
    // over the full size; the border hides its rim and leaves a ring of the white disc showing.
    clip.addEllipse(QRectF(border, border, size.width() - 2.0 * border, size.height() - 2.0 * border));
    painter.setClipPath(clip);
    painter.drawImage(QRectF(QPointF(), size), image, source);
    return out;
}

} // namespace ImageFrameDrawer

namespace ImageCrop {

QImage imageFromRect(const QImage& image, const QRectF& rect)
{
    if (image.isNull() || rect.isEmpty()) {
        return {};
    }
    const qreal ratio = image.devicePixelRatio();
    // The flip needs the height in points because the rectangle is in points; the result is
    // multiplied by the ratio afterwards, since drawImage reads source rectangles in pixels.
    const QRectF source = Geometry::flipped(rect, image.height() / ratio);
    QImage out = blank(rect.size());
    QPainter painter(&out);
    // Source mode replaces the destination's pixels, alpha included, instead of blending onto
    // them. The canvas has a ratio of 1, so a 10 by 10 rectangle from an image of ratio 2 reads 20
    // by 20 pixels into 10 by 10; UIManager::cropImageFromRect keeps the ratio instead.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(), rect.size()), image,
                      QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio));
    return out;
}

} // namespace ImageCrop

namespace ImageRXReflectedImage {

QImage reflectedImage(const QImage& image, float fraction)
{
    if (image.isNull()) {
        return {};
    }
    const QSizeF size = points(image);
    QImage out = blank(size);
    QPainter painter(&out);
    // The fraction is held to 0..1. A height of 100 and a fraction of 0.4 leave 40 points visible,
    // and 0 leaves the result clear.
    const qreal visible = size.height() * qBound(0.0f, fraction, 1.0f);
    QLinearGradient fade(0, 0, 0, visible);
    // Only the alpha of these colours matters, because the composition below multiplies the image
    // by the alpha already on the canvas. The gradient must therefore be painted before the image.
    fade.setColorAt(0, QColor(255, 255, 255, 128));
    fade.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(0, 0, size.width(), visible), fade);
    // Only what lies under the gradient remains: the mirrored image fading out downwards.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(QRectF(QPointF(), size), image.mirrored(false, true));
    return out;
}

} // namespace ImageRXReflectedImage
