#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

// The thumbnail grid's layout: a header per section, then lines of four items, 5 points apart,
// with equal gaps around the items. Computed in bottom-left coordinates, as the grid's rules are
// written, and flipped once for the widgets.
namespace MTMediaBrowserLayout {

inline constexpr int kItemsPerLine = 4;
inline constexpr qreal kLineSpacing = 5;

struct Section {
    qreal headerHeight = 0;
    int itemCount = 0;
};

struct Frame {
    int section = 0;
    int item = -1; // -1: the section's header
    QRectF rect;   // bottom-left coordinates
};

struct Result {
    // The grid's size: the content's height, or the visible area's size when the content is shorter.
    QSizeF gridSize;
    QList<Frame> frames;
    // The same frames in the grid's top-left coordinates.
    QList<Frame> flippedFrames() const;
};

// `gridWidth` is the grid's width before the layout; `visibleSize` that of the area it is shown in.
Result layout(const QList<Section>& sections, QSizeF itemSize, qreal gridWidth, QSizeF visibleSize);

} // namespace MTMediaBrowserLayout
