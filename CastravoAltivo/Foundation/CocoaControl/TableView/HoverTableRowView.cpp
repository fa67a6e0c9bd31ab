/*
 * Paints only the row background and the separator, asking the table being drawn for its hovered
 * row, so the delegate keeps no pointer state of its own.
 */
#include "Foundation/CocoaControl/TableView/HoverTableRowView.h"

#include "Foundation/CocoaControl/TableView/HoverTableView.h"

#include <QPainter>

HoverTableRowView::HoverTableRowView(bool drawSeperator, QObject* parent)
    : QStyledItemDelegate(parent), m_drawSeperator(drawSeperator)
{
}

QRectF HoverTableRowView::separatorRect(const QRectF& bounds)
{
    // Bounds at y 40 with height 20 put the line at y 59, just inside the row.
    return {bounds.x(), bounds.y() + bounds.height() - 1, bounds.width(), 1};
}

void HoverTableRowView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // In any other kind of view the cast gives null and no row counts as hovered.
    const auto* table = qobject_cast<const HoverTableView*>(option.widget);
    const bool inside = table && table->hoveredRow() == index.row();
    if (inside) {
        painter->fillRect(option.rect, hoverColor().color());
    } else if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, selectedColor().color());
    }
    // Drawn last, so that neither fill covers it.
    if (m_drawSeperator) {
        DrawSeparatorInRect(*painter, separatorRect(option.rect));
    }
}
