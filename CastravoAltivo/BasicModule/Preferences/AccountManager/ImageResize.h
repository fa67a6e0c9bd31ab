#pragma once

#include <QImage>
#include <QSizeF>

namespace ImageResize {

// `image` drawn smoothly into a new image of `size`; a null image (and the log line "Invalid
// Image") when `image` is null or `size` empty.
QImage imageResize(const QImage& image, const QSizeF& size);

} // namespace ImageResize
