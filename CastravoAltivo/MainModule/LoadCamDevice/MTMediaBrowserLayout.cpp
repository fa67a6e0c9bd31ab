/*
 * Computes the frames of headers and items from plain numbers, without touching a widget. One pass
 * adds up the content height and fixes the grid's size, and a second walks down from the top edge,
 * which in these coordinates is the largest y. `flippedFrames` then turns the result over for Qt.
 */
#include "MainModule/LoadCamDevice/MTMediaBrowserLayout.h"

#include "Platform/Geometry.h"

namespace MTMediaBrowserLayout {

namespace {
int lineCount(int items)
{
    // Rounds up: 5 items give (5 + 3) / 4 = 2 lines, 0 items give none.
    return (items + kItemsPerLine - 1) / kItemsPerLine;
}
} // namespace

Result layout(const QList<Section>& sections, QSizeF itemSize, qreal gridWidth, QSizeF visibleSize)
{
    const qreal w = itemSize.width();
    const qreal h = itemSize.height();
    qreal total = 0;
    for (const Section& section : sections) {
        const int lines = lineCount(section.itemCount);
        total += section.headerHeight + lines * h + lines * kLineSpacing;
    }
    Result result;
    // Short content takes the whole visible area and starts at its top.
    result.gridSize = total <= visibleSize.height() ? visibleSize : QSizeF(gridWidth, total);
    const qreal width = result.gridSize.width();
    // Four items leave five gaps: a width of 780 with items 180 wide gives 12, so they start at
    // 12, 204, 396 and 588.
    const qreal gap = (gridWidth - kItemsPerLine * w) / (kItemsPerLine + 1);
    qreal y = result.gridSize.height();
    for (int s = 0; s < sections.size(); ++s) {
        y -= sections[s].headerHeight;
        result.frames.append({s, -1, QRectF(gap, y, width - 2 * gap, sections[s].headerHeight)});
        for (int item = 0; item < sections[s].itemCount; ++item) {
            const int k = item % kItemsPerLine;
            if (k == 0) {
                y -= h + kLineSpacing;
            }
            result.frames.append({s, item, QRectF(k * w + (k + 1) * gap, y, w, h)});
        }
    }
    return result;
}

QList<Frame> Result::flippedFrames() const
{
    QList<Frame> out = frames;
    for (Frame& frame : out) {
        frame.rect = Geometry::flipped(frame.rect, gridSize.height());
    }
    return out;
}

} // namespace MTMediaBrowserLayout
