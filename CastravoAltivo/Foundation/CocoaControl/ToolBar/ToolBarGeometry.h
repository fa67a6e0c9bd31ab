#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The tab bar's measuring, item layout and hit testing as pure functions. Every rectangle is in
// the bar's bottom-left coordinates (origin at the bar's bottom-left corner, y upward); the bar
// flips once when it paints.
namespace ToolBarGeometry {

// `imagePosition` of an item.
enum ImagePosition {
    LabelOnly = 0,
    ImageOnly = 1,
    ImageLeft = 2,
    ImageTop = 3,
    Background = 4,
    ImageAboveLabelGroup = 5,
};

// What measuring and drawing read of one item.
struct ItemMetrics {
    int position = ImageLeft;
    qreal margin = 5; // imageHorMargin, m
    QSizeF label;     // L; empty without a label
    bool hasLabel = false;
    QSizeF normalImage; // N, the item's normal image
    bool hasNormalImage = false;
    QSizeF currentImage; // C, the image of the item's state
    bool hasCurrentImage = false;
    // Positions 1 and 4 measure by the selected image while selected, else by the normal one.
    QSizeF measureImage;
    bool hasMeasureImage = false;
};

// Whether a fixed item size is set: a zero (or unset) size lets each item measure itself.
inline bool hasFixedSize(const QSizeF& size)
{
    return size.width() > 0 || size.height() > 0;
}

// The natural size of an item; `horizontal` is direction mode 1.
QSizeF naturalItemSize(const ItemMetrics& item, bool horizontal, const QSizeF& barSize);

// Where the pieces of an item drawn into R go.
struct ItemDrawPlan {
    std::optional<QRectF> background; // positions 4 (slice without image) and 5 (hover or selected slice)
    std::optional<QRectF> image;      // C drawn into this rectangle
    std::optional<QRectF> label;      // the label's rectangle
    bool labelOneLine = false;        // drawn at the rectangle's origin on one line (positions 0, 2)
    std::optional<QRectF> anchor;     // what the badge leans on
    std::optional<QRectF> badge;
    std::optional<QRectF> icoFrame; // position 5 with an image: R
};

// `backgroundSlice` says whether a position-5 item has a hover or selected slice to draw now.
ItemDrawPlan drawPlan(const ItemMetrics& item, const QRectF& R, bool newOrHot, bool backgroundSlice);

// The red badge of a new/hot item drawn into R, leaning on the anchor when there is one.
QRectF badgeRect(const QRectF& R, const std::optional<QRectF>& anchor);

// One entry of the bar's layout.
struct LayoutItem {
    bool visible = true;
    QSizeF natural;
};

struct LayoutParameters {
    bool horizontal = false;
    QSizeF fixedItemSize; // zero lets each item measure itself
    qreal itemSpace = 2;
    qreal itemMoveUpPix = 0;
    QSizeF barSize;
};

// The rectangles of the first `shownCount` items (hidden ones as zero rectangles at the current
// point), in list order.
QList<QRectF> layoutFrames(const QList<LayoutItem>& items, int shownCount, const LayoutParameters& parameters);
// The content extent of the same items: (maxWitdh, maxHeight).
QSize contentExtent(const QList<LayoutItem>& items, int shownCount, const LayoutParameters& parameters);

// The first recorded frame below `shownCount` that holds the point (minimum edges in, maximum
// edges out); -1 for none.
int hitIndex(const QList<QRectF>& frames, const QPointF& point, int shownCount);

} // namespace ToolBarGeometry
