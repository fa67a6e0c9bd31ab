/*
 * Fills rows 1, 3, 5 and so on, counted from 0, before the cells are drawn; selected rows are left
 * out, so the stripe does not show through a translucent selection fill.
 */
#include "Foundation/CocoaControl/TableView/QVCustomTableSingleLineView.h"

#include <QItemSelectionModel>
#include <QPainter>

QVCustomTableSingleLineView::QVCustomTableSingleLineView(QWidget* parent) : QVCustomTableView(parent) {}

void QVCustomTableSingleLineView::drawRowBackground(QPainter& painter, int row, const QRect& rowRect)
{
    const bool selected = selectionModel() && selectionModel()->isRowSelected(row, rootIndex());
    if (row % 2 == 1 && !selected && rowHasContent(row)) {
        painter.fillRect(rowRect, QColor::fromRgbF(236 / 255.0, 237 / 255.0, 239 / 255.0, 0.6));
    }
}
