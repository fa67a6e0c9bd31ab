/*
 * Places a row controller's view inside the table and, on each paint, passes the row's selection
 * state on to that controller before drawing the background. The controller is held weakly, so one
 * that has been destroyed is skipped.
 */
#include "DataModule/Converter/View/MediaItemCell.h"

#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QAbstractItemView>
#include <QPainter>

MediaItemCell::MediaItemCell(QObject* parent) : QStyledItemDelegate(parent) {}

void MediaItemCell::setCustomViewCtr(MediaItemViewCtr* row, QWidget* table)
{
    m_itemViewCtr = row;
    if (!row || !table) {
        return;
    }
    QWidget* host = table;
    if (auto* view = qobject_cast<QAbstractItemView*>(table)) {
        host = view->viewport();
    }
    // Reparenting hides a widget, hence the show() after it; a view already in the viewport is
    // left alone.
    if (row->view()->parentWidget() != host) {
        row->view()->setParent(host);
        row->view()->show();
    }
}

void MediaItemCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const bool highlighted = option.state.testFlag(QStyle::State_Selected);
    if (m_itemViewCtr) {
        m_itemViewCtr->setIsSelected(highlighted);
    }
    const QRect frame = option.rect;
    // Painted after the base class, so this fill lies over the base's own drawing.
    painter->fillRect(frame, highlighted ? ThemeColor::tableViewSelete_Color().color()
                                         : ThemeColor::tableViewcommon_Color().color());
    // The last pixel row inside the cell: y 100 and height 50 give 149.
    painter->fillRect(QRect(frame.x(), frame.y() + frame.height() - 1, frame.width(), 1),
                      ThemeColor::splitterLineColor().color());
}
