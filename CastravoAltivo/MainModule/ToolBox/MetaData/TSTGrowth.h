#pragma once

#include <QRect>
#include <QSizeF>

#include <cstdint>

// The growth of the metadata editor's growing fields, apart from any widget.
namespace TSTGrowth {

// 0 keeps the top edge, 1 keeps the bottom edge (the unflipped origin), others leave the frame.
enum Direction : uint32_t { KeepTop = 0, KeepBottom = 1 };

// The frame for a measured text height: never lower than the created height.
inline QRect adjustedFrame(const QRect& frame, qreal measuredHeight, const QSizeF& originalSize, uint32_t direction)
{
    const int height = qRound(std::max(measuredHeight, originalSize.height()));
    switch (direction) {
    case KeepTop:
        return QRect(frame.x(), frame.y(), frame.width(), height);
    case KeepBottom:
        return QRect(frame.x(), frame.y() + frame.height() - height, frame.width(), height);
    default:
        return frame;
    }
}

} // namespace TSTGrowth
