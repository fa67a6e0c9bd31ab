#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QStyledItemDelegate>

#include <optional>

class ImageBrowserView;

// Draws one cell of an ImageBrowserView: the selection layer behind, the image fitted in its
// container (a placeholder while it has none), the outline and the title below. The geometry
// rules are given in the cell's unflipped coordinates (origin at the bottom left of the item's
// rectangle, y up), as the browser's layout rules are written; painting flips them with
// Platform/Geometry. GUI thread.
class ImageBrowserCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr qreal kContainerGrowth = 5.0;
    static constexpr qreal kImageInset = 8.0;
    static constexpr qreal kTitleExtraHeight = 3.0;

    enum class LayerType { Placeholder, Selection, Background };

    // A filled, bordered, rounded rectangle drawn under or over the cell's parts; `frame` is in
    // the cell's coordinates (origin at the cell frame's corner).
    struct Layer {
        QRectF frame;
        QColor background;
        QColor border;
        qreal borderWidth = 0.0;
        qreal cornerRadius = 0.0;
    };

    explicit ImageBrowserCell(ImageBrowserView* browser);

    // The cell frame grown by 5 on every side.
    static QRectF imageContainerFrame(const QRectF& cellFrame);
    static QRectF selectionFrame(const QRectF& cellFrame);
    // The cell frame's x, y and width with the title's own height plus 3.
    static QRectF titleFrame(const QRectF& cellFrame, qreal inheritedTitleHeight);
    // An image of `imageSize` fitted into the container inset by 8: a wide image fills the width
    // and meets the container's top edge, a tall one fills the height and is centred across;
    // x and y rounded down, width and height up, in single precision. The zero rectangle for an
    // empty image size or a container with no room left.
    static QRectF imageFrame(const QSizeF& imageSize, const QRectF& containerFrame);
    // The placeholder (at the image frame, relative to the cell's corner) and the selection (the
    // cell's size at 0, 0); none for any other type.
    static std::optional<Layer> layerForType(LayerType type, const QRectF& cellFrame, const QRectF& imageFrame);

    // The cell frame inside an item's rectangle of `itemSize` (centred), unflipped.
    static QRectF cellFrameInItem(const QSizeF& itemSize, const QSizeF& cellSize);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ImageBrowserView* m_browser;
};
