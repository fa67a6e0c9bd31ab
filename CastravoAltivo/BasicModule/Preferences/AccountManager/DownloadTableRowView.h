#pragma once

#include <QStyledItemDelegate>

// The rows of the accounts table: a selected row is filled with the theme's table selection
// colour (unless the table selects nothing); the cells keep their text colours.
class DownloadTableRowView : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
