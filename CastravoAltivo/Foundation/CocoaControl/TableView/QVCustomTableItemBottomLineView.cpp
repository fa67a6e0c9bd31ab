/*
 * Lines each row on its last pixel, over the finished cells: a row at y 40, 20 high, gets its line
 * at 59.
 */
#include "Foundation/CocoaControl/TableView/QVCustomTableItemBottomLineView.h"

#include <QItemSelectionModel>
#include <QPainter>

QVCustomTableItemBottomLineView::QVCustomTableItemBottomLineView(QWidget* parent) : QVCustomTableView(parent) {}

void QVCustomTableItemBottomLineView::drawRowForeground(QPainter& painter, int row, const QRect& rowRect)
{
    (void)row;
    painter.fillRect(QRect(rowRect.x(), rowRect.bottom(), rowRect.width(), 1), QColor(221, 225, 228));
}
