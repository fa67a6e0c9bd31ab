/*
 * Fills a cell with the colour of the item's background brush and draws nothing else: paint reads
 * the role and passes the colour to drawCell. An item without a background leaves the cell
 * untouched.
 */
#include "Foundation/CocoaControl/TableView/QVTableViewLineCell.h"

#include <QPainter>

QVTableViewLineCell::QVTableViewLineCell(QObject* parent) : QStyledItemDelegate(parent) {}

void QVTableViewLineCell::drawCell(QPainter& painter, const QRectF& frame, const QColor& background)
{
    // A frame from 0 to 20 fills -1 to 21.
    const QRectF grown = frame.adjusted(0, -1, 0, 1);
    painter.fillRect(grown, background);
    painter.fillRect(QRectF(grown.x(), grown.y() + grown.height() / 2, grown.width(), 1), background);
}

void QVTableViewLineCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid()) {
        drawCell(*painter, option.rect, background.value<QBrush>().color());
    }
}
