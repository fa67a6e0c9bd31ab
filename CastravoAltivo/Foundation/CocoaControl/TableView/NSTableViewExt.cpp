/*
 * Adds two things to a table: a scroll that can glide a row to the middle of the view, and a click
 * report sent to a delegate once the base class has handled the press.
 */
#include "Foundation/CocoaControl/TableView/NSTableViewExt.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>

NSTableViewExt::NSTableViewExt(QWidget* parent) : QTableView(parent)
{
    // scrollRowToVisible adds pixel row positions to the bar's value, so the bar must count
    // pixels, not rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

// A row at 500, 20 high, in a clip of 300 gives 500 - 140 = 360; a row at 40 gives -100, which
// becomes 0.
int NSTableViewExt::centredOrigin(int rowY, int rowHeight, int clipHeight)
{
    return std::max(0, rowY + (rowHeight - clipHeight) / 2);
}

void NSTableViewExt::scrollRowToVisible(int row, bool animation)
{
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex())) {
        return;
    }
    const QModelIndex index = model()->index(row, 0, rootIndex());
    if (!animation) {
        scrollTo(index);
        return;
    }
    // Row positions in content coordinates: the viewport rectangle plus the current offset.
    QScrollBar* bar = verticalScrollBar();
    const int rowY = rowViewportPosition(row) + bar->value();
    // Rows near the end stop at the bar's maximum.
    const int target = std::min(bar->maximum(), centredOrigin(rowY, rowHeight(row), viewport()->height()));
    auto* move = new QPropertyAnimation(bar, "value", this);
    move->setDuration(200);
    move->setStartValue(bar->value());
    move->setEndValue(target);
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

void NSTableViewExt::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_extendedDelegate) {
        m_extendedDelegate->tableViewDidClickedRow(this, index.row());
    }
}
