/*
 * Fits pictures to shapes: a resolution is cut to an aspect ratio and made even, or an image is
 * scaled into a rectangle and painted there.
 */
#include "Questrel/QuestrelGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Rounds first, then drops an odd unit: 135.4 becomes 135, then 134. Clamping before lround keeps
// the result within int32_t; NaN and infinity give 2.
int32_t evenAtLeastTwo(double value)
{
    if (!std::isfinite(value)) {
        return 2;
    }
    const auto rounded = int32_t(std::lround(std::clamp(value, 0.0, 1e6)));
    return std::max(2, rounded - rounded % 2);
}

} // namespace

double getRectRatio(const tagRECT& rect)
{
    return rect.isEmpty() ? 0.0 : double(rect.width()) / double(rect.height());
}

void adjustResolution(int32_t& width, int32_t& height, double ratio)
{
    double w = std::max(0, width);
    double h = std::max(0, height);
    if (std::isfinite(ratio) && ratio > 0 && w > 0 && h > 0) {
        // 1920 × 1080 at 4:3 is too wide (1.78 against 1.33), so the width drops to 1440;
        // otherwise the height is cut.
        if (w / h > ratio) {
            w = h * ratio;
        } else {
            h = w / ratio;
        }
    }
    width = evenAtLeastTwo(w);
    height = evenAtLeastTwo(h);
}

void drawAsCenterInRect(QPainter& painter, const QImage& image, const QRectF& rect)
{
    if (image.isNull() || rect.isEmpty()) {
        return;
    }
    const double scale = std::min(rect.width() / image.width(), rect.height() / image.height());
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF target(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                        size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}
