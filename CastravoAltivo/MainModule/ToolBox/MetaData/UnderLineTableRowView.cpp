/*
 * Paints a list row in layers, the selection fill first, then the item's content, then the
 * underline, with both colours fetched on first use unless already set.
 */
#include "MainModule/ToolBox/MetaData/UnderLineTableRowView.h"

#include <QPainter>

UnderLineTableRowView::UnderLineTableRowView(QObject* parent) : QStyledItemDelegate(parent) {}

ThemeColor UnderLineTableRowView::bgColor() const
{
    if (m_bgColor.isNull()) {
        m_bgColor = ThemeColor::undlelineTblRowviewSpliteColor();
    }
    return m_bgColor;
}

ThemeColor UnderLineTableRowView::underLineColor() const
{
    if (m_underLineColor.isNull()) {
        m_underLineColor = ThemeColor::undlelineTblRowviewSpliteColor();
    }
    return m_underLineColor;
}

void UnderLineTableRowView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem plain(option);
    initStyleOption(&plain, index);
    const QRectF rect = option.rect;
    if (option.state & QStyle::State_Selected) {
        drawSelectionInRect(painter, rect);
    }
    // Left set, these flags would let the style paint its own highlight and focus mark over the
    // fill above.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    plain.palette.setColor(QPalette::Text, ThemeColor::color_B1B1B1().color());
    plain.backgroundBrush = Qt::NoBrush;
    QStyledItemDelegate::paint(painter, plain, index);
    // The line runs along the row's bottom edge (the unflipped origin's y).
    drawUnderLineInRect(painter, rect.adjusted(0, 0, 0, -1));
}

void UnderLineTableRowView::drawSelectionInRect(QPainter* painter, const QRectF& rect) const
{
    painter->fillRect(rect, bgColor().color());
}

void UnderLineTableRowView::drawUnderLineInRect(QPainter* painter, const QRectF& rect) const
{
    // The painter goes on to be used for other rows, so the pen must not leak.
    painter->save();
    painter->setPen(QPen(underLineColor().color(), 1.0));
    const double x = rect.x() + kMargin + 0.5;
    // QRectF::bottom() is y plus height, so paint() takes one off: a row at 0 with height 24 gets
    // its line at 23, not in the next row.
    const double y = rect.bottom();
    painter->drawLine(QPointF(x, y), QPointF(x + rect.width() - 2 * kMargin, y));
    painter->restore();
}
