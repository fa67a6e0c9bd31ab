#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <cstdint>

// The watermark of one item. Whether it is on and whether it is an image or a text are the item's
// two flags (`enableWatermark`, `useImageWatermark`). The rectangle is in fractions of the output
// picture (0..1 on both axes), so a copy fits any picture size.
struct tagWatermarkEffect {
    int32_t opacity = 100; // 0 to 100
    QString text;
    QString fontName;
    uint32_t fontSize = 24; // points
    QColor color = Qt::white;
    QString imagePath;
    QRectF rect{0.7, 0.85, 0.25, 0.1};

    bool operator==(const tagWatermarkEffect&) const = default;
};
