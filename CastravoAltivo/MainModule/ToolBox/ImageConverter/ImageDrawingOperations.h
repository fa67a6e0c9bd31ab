#pragma once

#include "MainModule/ToolBox/ImageConverter/ImageFilter.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <cstdint>

// Plain picture operations shared by the image converter and the photo editor. Rectangles given to
// the crops are in pixels with the origin at the picture's bottom-left corner, y upwards. Every
// function keeps no state and may run on any thread; a null result means "no image".

// A blank picture shaped like `image` (its size and pixel format).
QImage CGCreateImageContext(const QImage& image);
// `image` run through the colour controls (unchanged when `controls` is null), same size.
QImage CGCreateEffectImage(const QImage& image, const ColorControls* controls);
// Turned by `rotation` (0 none, 1 a quarter anticlockwise, 2 a half, 3 a quarter clockwise), then
// mirrored by `flipMask` (1 left to right, 2 top to bottom).
QImage rotatedAndFlipedImage(const QImage& image, int rotation, int flipMask);
// `image` as shown under the EXIF orientation code; codes outside 2..8 give the image itself.
QImage CGRotatedAndFlipedImage(const QImage& image, int64_t orientation);
// The largest rectangle of `content`'s aspect inside `bounds`, centred, relative to (0, 0).
QRectF fittingSizeToBounds(const QRectF& bounds, const QSizeF& content);
// Exactly `width` × `height` pixels, each axis scaled on its own; null for a side ≤ 0.
QImage CGResizeImage(const QImage& image, int32_t width, int32_t height);
// The rectangle of `image`; parts outside the picture come out transparent.
QImage CGCropImage(const QImage& image, const QRectF& rect);
QImage crop(const QImage& image, const QRectF& rect);
