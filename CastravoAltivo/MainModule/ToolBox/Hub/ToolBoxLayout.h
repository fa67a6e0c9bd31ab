#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <cstdint>

// The toolbox's slot layout, as a pure function over frames in bottom-left numbers. Visible
// tiles move into the slots hidden tiles leave free, tiles 0 to 2 and 3 to 9 compacted apart;
// then every tile moves by one shift that centres the visible ones in `bounds`.
namespace ToolBoxLayout {

struct Tile {
    uint64_t number = 0;
    QRectF frame;
    bool hidden = false;
};

struct Result {
    // The tiles' frames after the layout, in the order given.
    QList<QRectF> frames;
    // What every tile was moved by after the compaction (zero with no visible tile).
    QPointF shift;
};

// The last tool number of the first group.
constexpr uint64_t kLastMediaTool = 2;
constexpr uint64_t kToolCount = 10;

Result layout(const QRectF& bounds, const QList<Tile>& tiles);

} // namespace ToolBoxLayout
