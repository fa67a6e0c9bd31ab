/*
 * Paints one photo cell and tells where its parts lie. The selection border and the delete badge
 * are both derived from imageFrame, so painting and the click test in isClikDelete agree as long
 * as they are given the same cell rectangle and image size. The two art images are loaded on first
 * use and shared by all cells.
 */
#include "MainModule/ToolBox/GIFMaker/VazIzuveImageBrowserCell.h"

#include "Foundation/UIManager/UIManager.h"
#include "MainModule/ToolBox/GIFMaker/GifMakerConstants.h"

#include "Platform/AppPaths.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kThumbMargin = 10;
constexpr int kBadgeSide = 18; // when the art is missing

} // namespace

VazIzuveImageBrowserCell::VazIzuveImageBrowserCell(QObject* parent) : QStyledItemDelegate(parent) {}

const QImage& VazIzuveImageBrowserCell::backgroundImage()
{
    // Loaded once; if that fails, the image stays null for the rest of the run and paint leaves
    // the background out.
    static const QImage image(AppPaths::resourcesDir() + QLatin1Char('/') + GifMakerConstants::kBrowserCellBackground);
    return image;
}

const QImage& VazIzuveImageBrowserCell::deleteBadgeImage()
{
    static const QImage image = UIManager::sliceNamedInMain(GifMakerConstants::kDeleteBadgeSlice);
    return image;
}

QSize VazIzuveImageBrowserCell::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const
{
    return {kCellWidth, kCellHeight};
}

// Fits the image inside a 10-pixel margin and centres it: in a 120 × 100 cell at the origin, a 400
// × 200 image becomes 100 × 50 at (10, 25). An empty size takes the whole room.
QRect VazIzuveImageBrowserCell::imageFrame(const QRect& cellRect, const QSize& imageSize)
{
    const QSize room(cellRect.width() - 2 * kThumbMargin, cellRect.height() - 2 * kThumbMargin);
    const QSize size = imageSize.isEmpty() ? room : imageSize.scaled(room, Qt::KeepAspectRatio);
    return {cellRect.x() + (cellRect.width() - size.width()) / 2,
            cellRect.y() + (cellRect.height() - size.height()) / 2, size.width(), size.height()};
}

QRect VazIzuveImageBrowserCell::selectionFrame(const QRect& cellRect, const QSize& imageSize)
{
    // Three pixels out, so the 2-pixel pen centred on this edge leaves a gap around the photo.
    return imageFrame(cellRect, imageSize).adjusted(-3, -3, 3, 3);
}

// Centred on the photo's top-left corner: an 18-pixel badge on a photo at (10, 25) starts at (1,
// 16).
QRect VazIzuveImageBrowserCell::deleteBadgeRect(const QRect& cellRect, const QSize& imageSize)
{
    const QImage& badge = deleteBadgeImage();
    const QSize size = badge.isNull() ? QSize(kBadgeSide, kBadgeSide) : badge.size();
    const QRect image = imageFrame(cellRect, imageSize);
    return {image.x() - size.width() / 2, image.y() - size.height() / 2, size.width(), size.height()};
}

bool VazIzuveImageBrowserCell::isClikDelete(const QPoint& point, const QRect& cellRect, const QSize& imageSize,
                                            bool selected)
{
    // Only a selected cell shows a badge, so only there does a click count, and any part of the
    // badge outside the cell is ignored.
    return selected && cellRect.contains(point) && deleteBadgeRect(cellRect, imageSize).contains(point);
}

void VazIzuveImageBrowserCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    const bool selected = option.state & QStyle::State_Selected;
    const QRect cell = option.rect;
    // The view passes the same painter from item to item, so pen, brush and hints are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image.isNull()) {
        if (const QImage& ground = backgroundImage(); !ground.isNull()) {
            // Anchored to the cell's bottom, its lower edge 11.9 above it, and drawn first so that
            // the photo lies on top.
            painter->drawImage(QPointF(cell.x() - 2.5, cell.y() + cell.height() - 11.9 - ground.height()), ground);
        }
        painter->drawImage(imageFrame(cell, image.size()), image);
    }
    if (selected) {
        painter->setPen(QPen(kSelectionColor, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(selectionFrame(cell, image.size())), 2, 2);
        if (!image.isNull()) {
            painter->drawImage(deleteBadgeRect(cell, image.size()), deleteBadgeImage());
        }
    }
    painter->restore();
}
