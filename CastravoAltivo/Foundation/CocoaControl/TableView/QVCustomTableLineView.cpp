/*
 * Lines the last pixel of rows 1, 3, 5 and so on, counted from 0, skipping blank rows; nothing
 * shows until drawLine is turned on.
 */
#include "Foundation/CocoaControl/TableView/QVCustomTableLineView.h"

#include <QItemSelectionModel>
#include <QPainter>

QVCustomTableLineView::QVCustomTableLineView(QWidget* parent) : QVCustomTableView(parent) {}

void QVCustomTableLineView::drawRowForeground(QPainter& painter, int row, const QRect& rowRect)
{
    if (row % 2 == 1 && m_drawLine && rowHasContent(row)) {
        painter.fillRect(QRect(rowRect.x(), rowRect.bottom(), rowRect.width(), 1), QColor(0x55, 0x55, 0x55));
    }
}
