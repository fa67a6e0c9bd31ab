/*
 * Packs visible tiles into the slots of hidden ones, then centres the result. Numbers are walked
 * in rising order whatever the order of `tiles`, while `result.frames` keeps the caller's order. A
 * tile numbered `kToolCount` or more is only shifted, and doesn't count towards the centred box.
 */
#include "MainModule/ToolBox/Hub/ToolBoxLayout.h"

#include <algorithm>

ToolBoxLayout::Result ToolBoxLayout::layout(const QRectF& bounds, const QList<Tile>& tiles)
{
    Result result;
    for (const Tile& tile : tiles) {
        result.frames.append(tile.frame);
    }
    // The box of the visible tiles starts inverted, so that with none it centres on itself.
    qreal left = bounds.right();
    qreal right = bounds.left();
    qreal bottom = bounds.bottom();
    qreal top = bounds.top();
    QList<QRectF> freeSlots;
    for (uint64_t number = 0; number < kToolCount; ++number) {
        const auto found =
            std::find_if(tiles.cbegin(), tiles.cend(), [number](const Tile& tile) { return tile.number == number; });
        if (found == tiles.cend()) {
            continue;
        }
        QRectF& frame = result.frames[found - tiles.cbegin()];
        if (found->hidden) {
            freeSlots.append(frame);
        } else {
            // Taking a slot frees the tile's own, so a gap travels along the group. With 3 hidden
            // and 4 and 5 visible, 4 takes slot 3 and 5 takes slot 4.
            if (!freeSlots.isEmpty()) {
                const QRectF slot = freeSlots.first();
                freeSlots.removeAll(slot);
                freeSlots.append(frame);
                frame = slot;
            }
            left = std::min(left, frame.left());
            right = std::max(right, frame.right());
            bottom = std::min(bottom, frame.top()); // bottom-left numbers: top() is the lowest y
            top = std::max(top, frame.bottom());
        }
        // Forgetting the gaps here keeps tiles 3 and up from moving into the first group's row.
        if (number == kLastMediaTool) {
            freeSlots.clear();
        }
    }
    if (!tiles.isEmpty()) {
        result.shift = QPointF(bounds.center().x() - (left + right) / 2, bounds.center().y() - (bottom + top) / 2);
        for (QRectF& frame : result.frames) {
            frame.translate(result.shift);
        }
    }
    return result;
}
