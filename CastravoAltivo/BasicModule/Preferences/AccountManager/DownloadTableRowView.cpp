/*
 * Paints table rows with the theme's selection colour, then lets the base class draw the cell with
 * the selected state removed.
 */
#include "BasicModule/Preferences/AccountManager/DownloadTableRowView.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QAbstractItemView>
#include <QPainter>

void DownloadTableRowView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool selects = view == nullptr || view->selectionMode() != QAbstractItemView::NoSelection;
    if (selects && option.state.testFlag(QStyle::State_Selected)) {
        painter->fillRect(option.rect, ThemeColor::tableViewSelete_Color().color());
    }
    QStyleOptionViewItem plain = option;
    // Without this the base class would paint the style's own highlight over the fill and switch
    // the text colour.
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);
}
