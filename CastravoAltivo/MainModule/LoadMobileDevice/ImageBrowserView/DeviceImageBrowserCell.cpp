/*
 * Paints one grid item: the node's picture fitted above a title strip, a border when selected, and
 * a play mark when the item is hovered and canPlay accepts its node. paint takes the node and the
 * hovered row from the view, while imageFrame gives picture, border and mark the same area.
 */
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserCell.h"

#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/LoadMobileDevice/DeviceMediaViewConstants.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserView.h"

#include "Devorin/IMedia.h"

#include <QPainter>

DeviceImageBrowserCell::DeviceImageBrowserCell(DeviceImageBrowserView* view) : QStyledItemDelegate(view), m_view(view)
{
}

bool DeviceImageBrowserCell::canPlay(const QVMediaNode& node)
{
    // A node without device media has no play mark.
    const auto media = node.deviceMedia();
    return media && media->mediaType() == 2;
}

QRect DeviceImageBrowserCell::imageFrame(const QRect& cell)
{
    return QRect(cell.left(), cell.top(), cell.width(), cell.height() - kTitleHeight);
}

QRect DeviceImageBrowserCell::playMarkFrame(const QRect& cell, const QSize& mark)
{
    const QRect frame = imageFrame(cell);
    const QPoint centre = frame.center() - QPoint(0, kPlayMarkRaise);
    // The + 1 makes up for QRect::center() rounding down: in a frame 100 wide the centre is 49, so
    // a mark 42 wide starts at 29 and leaves 29 on each side.
    return QRect(centre.x() - mark.width() / 2 + 1, centre.y() - mark.height() / 2 + 1, mark.width(), mark.height());
}

QImage DeviceImageBrowserCell::pictureOf(const QVMediaNode& node) const
{
    const QImage artwork = node.artworkImage();
    if (!artwork.isNull()) {
        return artwork;
    }
    const QString path = node.imageRepresentation();
    auto found = m_pictures.constFind(path);
    // Each path is read from disk once, as painting repeats often. A failed read is stored as a
    // null image too and is not tried again.
    if (found == m_pictures.constEnd()) {
        found = m_pictures.insert(path, QImage(path));
    }
    return found.value();
}

QSize DeviceImageBrowserCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(kCellSide, kCellSide);
}

void DeviceImageBrowserCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const auto node = m_view->nodeAt(index.row());
    if (!node) {
        return;
    }
    const QRect cell = option.rect;
    // Inset by the border width, so the selection border does not cover the picture.
    const QRect frame = imageFrame(cell).adjusted(kSelectionBorder, kSelectionBorder, -kSelectionBorder,
                                                  -kSelectionBorder);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage picture = pictureOf(*node);
    if (!picture.isNull()) {
        // Small pictures are enlarged as well. One of 200 x 100 in a frame of 100 x 100 becomes
        // 100 x 50, with 25 pixels free above and below.
        const QSize fitted = picture.size().scaled(frame.size(), Qt::KeepAspectRatio);
        const QRect target(frame.left() + (frame.width() - fitted.width()) / 2,
                           frame.top() + (frame.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter->drawImage(target, picture);
    }
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        QPen pen(selectionColor());
        pen.setWidth(kSelectionBorder);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A pen is centred on its line, so moving in by half its width keeps the whole stroke
        // inside the frame.
        const qreal half = kSelectionBorder / 2.0;
        painter->drawRect(QRectF(imageFrame(cell)).adjusted(half, half, -half, -half));
    }
    if (canPlay(*node) && m_view->hoveredRow() == index.row()) {
        const QImage mark = UIManager::sliceNamedInMain(DeviceMediaViewConstants::kPlaySlice);
        painter->drawImage(playMarkFrame(cell, mark.size()), mark);
    }
    // Titles are the device's text: drawn as plain text, cut at the end.
    QFont font = option.font;
    font.setPointSize(11);
    painter->setFont(font);
    painter->setPen(selected ? QColor(ThemeColor::orangeTextColor()) : QColor(ThemeColor::commonTextColor()));
    // QRect::bottom() is top + height - 1, hence the + 1; the strip starts exactly where
    // imageFrame ends.
    const QRect titleRect(cell.left(), cell.bottom() + 1 - kTitleHeight, cell.width(), kTitleHeight);
    const QString title = QFontMetrics(font).elidedText(node->title(), Qt::ElideRight, titleRect.width());
    painter->drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, title);
    painter->restore();
}
