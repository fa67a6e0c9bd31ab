/*
 * Paints one browser item per call and holds the rules that place its parts. The cell frame is
 * centred in the item's rectangle, the container and picture frames are derived from it, and the
 * parts go down back to front: selection, picture or placeholder, title. The static rules work
 * with y up, so each rectangle passes through the flip in paint before it reaches the painter.
 * Sizes, style bits, title looks and images are asked of the browser at each call, so the cell
 * holds no copy that could go stale.
 */
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserCell.h"

#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserView.h"
#include "Platform/Geometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

void paintLayer(QPainter* painter, const ImageBrowserCell::Layer& layer, const QRectF& rect)
{
    // The border lies inside the layer's bounds, as a layer's border does.
    const qreal half = layer.borderWidth / 2.0;
    // Qt centres a pen's stroke on the outline, so the shape shrinks by half the border: a border
    // of 2 moves each edge in by 1.
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    // A QPen of width 0 would still draw a hairline, hence NoPen for a layer without a border.
    painter->setPen(layer.borderWidth > 0 ? QPen(layer.border, layer.borderWidth) : Qt::NoPen);
    painter->setBrush(layer.background);
    painter->drawRoundedRect(inner, layer.cornerRadius, layer.cornerRadius);
}

} // namespace

// The browser is also the QObject parent, so it owns the cell and m_browser stays valid for the
// cell's life.
ImageBrowserCell::ImageBrowserCell(ImageBrowserView* browser) : QStyledItemDelegate(browser), m_browser(browser) {}

QRectF ImageBrowserCell::imageContainerFrame(const QRectF& cellFrame)
{
    return cellFrame.adjusted(-kContainerGrowth, -kContainerGrowth, kContainerGrowth, kContainerGrowth);
}

QRectF ImageBrowserCell::selectionFrame(const QRectF& cellFrame)
{
    return cellFrame.adjusted(-kContainerGrowth, -kContainerGrowth, kContainerGrowth, kContainerGrowth);
}

QRectF ImageBrowserCell::titleFrame(const QRectF& cellFrame, qreal inheritedTitleHeight)
{
    return QRectF(cellFrame.x(), cellFrame.y(), cellFrame.width(), inheritedTitleHeight + kTitleExtraHeight);
}

QRectF ImageBrowserCell::imageFrame(const QSizeF& imageSize, const QRectF& containerFrame)
{
    const float w = float(imageSize.width());
    const float h = float(imageSize.height());
    const QRectF container = containerFrame.adjusted(kImageInset, kImageInset, -kImageInset, -kImageInset);
    const float cx = float(container.x());
    const float cy = float(container.y());
    const float cw = float(container.width());
    const float ch = float(container.height());
    // Both heights are divisors below, so empty sizes must leave here first.
    if (w <= 0.0f || h <= 0.0f || ch <= 0.0f || cw <= 0.0f) {
        return {};
    }
    const float aspect = w / h;
    float x, y, width, height;
    // For a cell of 100 × 80 at 0, 0 the inset container is 94 × 74 at 3, 3. A 300 × 200 image
    // (1.5 against 1.27) takes this branch: width 94, height 62.67, y 14.33.
    if (cw / ch <= aspect) {
        width = cw;
        height = cw / aspect;
        x = cx;
        y = cy + ch - height;
    } else {
        height = ch;
        width = aspect * ch;
        x = cx + (cw - aspect * ch) / 2.0f;
        y = cy;
    }
    // In that example y becomes 14 and the height 63, so the top edge stays at 77 despite the
    // rounding.
    return QRectF(std::floor(x), std::floor(y), std::ceil(width), std::ceil(height));
}

std::optional<ImageBrowserCell::Layer> ImageBrowserCell::layerForType(LayerType type, const QRectF& cellFrame,
                                                                      const QRectF& imageFrame)
{
    switch (type) {
    case LayerType::Placeholder:
        // The frame is relative to the cell's corner; paint adds that corner again before drawing.
        return Layer{imageFrame.translated(-cellFrame.topLeft()), QColor(255, 255, 255, int(0.3 * 255)),
                     QColor(255, 255, 255, int(0.9 * 255)), 2.0, 10.0};
    case LayerType::Selection:
        return Layer{QRectF(QPointF(0, 0), cellFrame.size()), QColor(178, 178, 178, int(0.2 * 255)),
                     QColor(147, 147, 144), 2.0, 6.0};
    case LayerType::Background:
        break;
    }
    return std::nullopt;
}

QRectF ImageBrowserCell::cellFrameInItem(const QSizeF& itemSize, const QSizeF& cellSize)
{
    // An item of 120 × 100 with a cell of 100 × 80 gives a frame at 10, 10. Frames grown by
    // kContainerGrowth stay within the item while the spacing is at least 10 each way.
    return QRectF((itemSize.width() - cellSize.width()) / 2.0, (itemSize.height() - cellSize.height()) / 2.0,
                  cellSize.width(), cellSize.height());
}

QSize ImageBrowserCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const QSizeF item = m_browser->cellSize() + m_browser->intercellSpacing();
    return QSize(int(std::ceil(item.width())), int(std::ceil(item.height())));
}

void ImageBrowserCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF item(option.rect);
    const QRectF cell = cellFrameInItem(item.size(), m_browser->cellSize());
    // Flips within the item's own height first and then moves to the item's place in the viewport;
    // the other order would mirror about the wrong line.
    const auto shown = [&](const QRectF& local) {
        return Geometry::flipped(local, item.height()).translated(item.topLeft());
    };
    const bool selected = option.state & QStyle::State_Selected;
    const int mask = m_browser->cellsStyleMask();
    const QImage image = m_browser->imageAtIndex(index.row());
    const QRectF container = imageContainerFrame(cell);
    // Without a picture the placeholder takes the whole room of one.
    const QRectF picture = imageFrame(image.isNull() ? container.size() : QSizeF(image.size()), container);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (selected) {
        if (const auto layer = layerForType(LayerType::Selection, cell, picture)) {
            // The layer supplies colours, border and radius here; its own frame is not used, as
            // the drawn rectangle is 5 larger on every side.
            paintLayer(painter, *layer, shown(selectionFrame(cell)));
        }
    }
    if (!image.isNull() && !picture.isEmpty()) {
        const QRectF target = shown(picture);
        painter->drawImage(target, image);
        if (mask & ImageBrowserView::kCellsStyleOutlined) {
            painter->setPen(QPen(selected ? m_browser->selectionColor() : QColor(255, 255, 255, 64), 1.0));
            painter->setBrush(Qt::NoBrush);
            // Half a unit inwards keeps the 1-wide outline within the picture's edge.
            painter->drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    } else if (const auto layer = layerForType(LayerType::Placeholder, cell, picture); layer && !picture.isEmpty()) {
        paintLayer(painter, *layer, shown(layer->frame.translated(cell.topLeft())));
    }
    if (mask & ImageBrowserView::kCellsStyleTitled) {
        const ImageBrowserView::TitleAttributes attributes =
            selected ? m_browser->highlightedTitleAttributes() : m_browser->titleAttributes();
        const QFontMetricsF metrics(attributes.font);
        // With y up the title's strip starts at the cell's lower edge. It is drawn last and so
        // lies over a picture reaching into it.
        const QRectF title = shown(titleFrame(cell, metrics.height()));
        const QString text =
            metrics.elidedText(index.data(Qt::DisplayRole).toString(), attributes.elideMode, title.width());
        painter->setFont(attributes.font);
        painter->setPen(attributes.foreground);
        painter->drawText(title, int(attributes.alignment | Qt::AlignVCenter), text);
    }
    painter->restore();
}
