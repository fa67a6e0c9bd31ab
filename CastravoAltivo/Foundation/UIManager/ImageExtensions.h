#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

// Image preparation helpers. Each returns a new image (ARGB, premultiplied) or a null image for a
// null source. Sizes are in points.

namespace ImageExtend {

// The image filling `size` (a centred cut to its proportions), the mask drawn over it whole.
QImage compositeThumbnail(const QImage& image, const QSizeF& size, const QImage& mask);
// Black, with the image fitted inside and centred; 108 × 72 unless both sides are positive.
QImage prepareThumbnail(const QImage& image, const QSizeF& size);
// The image filling the size, centred; 100 × 100 unless both sides are positive.
QImage prepareSquareThumbnail(const QImage& image, const QSizeF& size);
// Filled with the colour (white when invalid); 64 × 64 for an empty size.
QImage generatePureColorImage(const QColor& color, const QSizeF& size);
// A one-point line in the colour (black when invalid) one point above the bottom; 110 × 35 for an
// empty size.
QImage generateSingleLineImage(const QColor& color, const QSizeF& size);
// A rounded rectangle (radius 2) in the colour (white when invalid) with the icon at its left.
QImage generateBgImage(const QColor& color, const QImage& icon, const QSizeF& size);

} // namespace ImageExtend

namespace ImageFrameDrawer {

// The image inside a white rounded frame (radius 5) with a grey outline, `border` points in.
QImage imageWithRoundRectSize(const QImage& image, const QSizeF& size, uint border);
// The image clipped to a circle inside a white disc with a grey outline.
QImage imageWithRoundSize(const QImage& image, const QSizeF& size, uint border);

} // namespace ImageFrameDrawer

namespace ImageCrop {

// The part of the image under `rect` (bottom-left coordinates), copied as it is.
QImage imageFromRect(const QImage& image, const QRectF& rect);

} // namespace ImageCrop

namespace ImageRXReflectedImage {

// The image mirrored vertically and faded out: `fraction` of its height from the top stays
// visible under a gradient from half-transparent white to clear.
QImage reflectedImage(const QImage& image, float fraction);

} // namespace ImageRXReflectedImage
