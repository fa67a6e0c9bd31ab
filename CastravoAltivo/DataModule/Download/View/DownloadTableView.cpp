/*
 * Shows widgets supplied by a data source as the rows of a one-column table; the item model holds
 * no content and only gives the view its row count and selection. reloadData fills m_rowWidgets,
 * and layoutRowWidgets puts those widgets over the row rectangles after a reload, a geometry
 * update or a scroll, while paintEvent colours the ground beneath them. Right-button presses are
 * held back until the release, where cmMenuForEvent settles both the selection and the menu. Mouse
 * moves arrive through an application-wide event filter that is installed only while a listener is
 * set.
 */
#include "DataModule/Download/View/DownloadTableView.h"

#include "DataModule/Download/View/DownloadCell.h"

#include "DataModule/Download/View/DownloadTableViewDataSource.h"
#include "DataModule/Download/View/DownloadTableViewMouseListener.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Foundation/CocoaAdditions/WindowCommon.h"
#include "Foundation/CocoaControl/TableView/RowWidgetTable.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QtMath>

#include <algorithm>

DownloadTableView::DownloadTableView(QWidget* parent) : QTableView(parent), m_model(new QStandardItemModel(0, 1, this))
{
    // setModel also creates the selection model, which the methods below use without a null check.
    setModel(m_model);
    RowWidgetTable::setUpTable(*this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
}

DownloadTableView::~DownloadTableView()
{
    // Clearing the listener also removes the application-wide filter, so application events no
    // longer pass through this object while the rows are taken out.
    setMouseListener(nullptr);
    // A widget still parented to the viewport would be deleted with it by Qt's parent ownership.
    for (const QPointer<QWidget>& widget : std::as_const(m_rowWidgets)) {
        releaseRowWidget(widget);
    }
}

void DownloadTableView::setMouseListener(DownloadTableViewMouseListener* listener)
{
    m_mouseListener = listener;
    // Moves over the rows' widgets never reach the viewport (a widget without mouse tracking takes
    // them), so they are watched on their way through the application.
    const bool watch = listener != nullptr;
    // Only a change between no listener and some listener touches the filter; swapping one
    // listener for another keeps it installed once.
    if (watch != m_watchingMoves) {
        m_watchingMoves = watch;
        if (watch) {
            qApp->installEventFilter(this);
        } else {
            qApp->removeEventFilter(this);
        }
    }
}

void DownloadTableView::reloadData()
{
    // Without a source the count is 0, so the loops below never reach the null pointer; a negative
    // count is taken as 0 too.
    const int rows = m_dataSource ? std::max(0, m_dataSource->numberOfRowsInTableView(this)) : 0;
    // The new widgets are collected before an old one is released, so a widget that only changes
    // rows stays in the table: going from {A, B} to {B, C} releases A alone.
    QList<QPointer<QWidget>> widgets;
    widgets.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        widgets.append(m_dataSource->tableViewViewForRow(this, row));
    }
    for (const QPointer<QWidget>& old : std::as_const(m_rowWidgets)) {
        if (old && !widgets.contains(old)) {
            releaseRowWidget(old);
        }
    }
    // Rows are added or removed at the end, so the selection follows row numbers, not widgets.
    // Removing a selected row emits selectionDidChange at this point, before m_rowWidgets is
    // replaced.
    m_model->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        // Heights can be set only now, as the vertical header has sections just for rows the model
        // already holds.
        setRowHeight(row, std::max(1, m_dataSource->tableViewHeightOfRow(this, row)));
        if (QWidget* widget = widgets.at(row)) {
            // The cell serves only to move the widget into the viewport. It holds a non-owning
            // pointer, so the widget stays there when the cell goes out of scope.
            DownloadCell cell;
            cell.setCellView(widget, viewport());
            // Changing a widget's parent hides it, so it has to be shown explicitly.
            widget->show();
        }
    }
    m_rowWidgets = widgets;
    // A geometry update during the steps above still worked on the old list, so the new widgets
    // are placed here.
    layoutRowWidgets();
}

int DownloadTableView::numberOfRows() const
{
    return m_model->rowCount();
}

QWidget* DownloadTableView::viewAtRow(int row) const
{
    // A widget that its controller has deleted reads as null too, through the QPointer.
    return row >= 0 && row < m_rowWidgets.size() ? m_rowWidgets.at(row).data() : nullptr;
}

int DownloadTableView::selectedRow() const
{
    // The current row need not be selected: with rows 1 and 4 selected and row 2 current, the
    // result is 4.
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex())) {
        return current.row();
    }
    const QList<int> rows = selectedRowIndexes();
    return rows.isEmpty() ? -1 : rows.last();
}

QList<int> DownloadTableView::selectedRowIndexes() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.append(index.row());
    }
    // The selection model promises no row order; selectedRow relies on the sort when it takes the
    // last entry as the highest row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DownloadTableView::selectRowIndexes(const QList<int>& rows, bool extend)
{
    QItemSelection selection;
    // This follows the order of the argument, not the row numbers: {5, 2, 99} in a table of ten
    // rows selects 2 and 5 and makes 2 current.
    int last = -1;
    for (int row : rows) {
        if (row >= 0 && row < numberOfRows()) {
            selection.select(m_model->index(row, 0), m_model->index(row, 0));
            last = row;
        }
    }
    const auto flags =
        (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows;
    // With no valid row and without extend, this clears the selection. selectionDidChange is
    // emitted from inside this call, before the current row moves.
    selectionModel()->select(selection, flags);
    if (last >= 0) {
        // NoUpdate moves the current row without altering the selection just made.
        selectionModel()->setCurrentIndex(m_model->index(last, 0), QItemSelectionModel::NoUpdate);
    }
}

int DownloadTableView::rowAtPoint(const QPointF& point) const
{
    // rowAt looks at the vertical position only, so points left or right of the viewport are ruled
    // out here.
    if (point.x() < 0 || point.x() >= viewport()->width()) {
        return -1;
    }
    // Rounding down turns -0.5 into -1, where plain truncation would give 0 and hit the top row.
    return rowAt(qFloor(point.y()));
}

std::shared_ptr<CMMenu> DownloadTableView::cmMenuForEvent(const QMouseEvent* event)
{
    if (!event || windowShowsWindowModal()) {
        return nullptr;
    }
    if (!m_showMenuWithEmptyTable && numberOfRows() == 0) {
        return nullptr;
    }
    // Mapping from the global position gives viewport coordinates whichever widget the event was
    // delivered to.
    const int row = rowAtPoint(viewport()->mapFromGlobal(event->globalPosition()));
    if (!m_showMenuWithEmptyTable && row < 0) {
        return nullptr;
    }
    // A click on no row (only with the flag) leaves the selection as it is.
    const QList<int> selected = selectedRowIndexes();
    if (row >= 0) {
        if (selected.size() == 1 && selected.first() == row) {
            emit selectionDidChange(this);
        } else if (!selected.contains(row)) {
            selectRowIndexes({row}, false);
        }
    }
    // This is null when no menu was set; the selection has been adjusted by then all the same.
    return m_cmMenu;
}

bool DownloadTableView::windowShowsWindowModal() const
{
    return WindowCommon::hasAttachedSheet(window());
}

bool DownloadTableView::isKeyInputBlocked() const
{
    return WindowCommon::isBlockedByModalWindow(window());
}

void DownloadTableView::keyPressEvent(QKeyEvent* event)
{
    // Every key stops here: type-to-select and the view's own key commands never run.
    event->accept();
    // The key is already accepted, so a blocked press ends here instead of travelling on to the
    // parent widget.
    if (isKeyInputBlocked()) {
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        NotificationCenter::defaultCenter().postNotification(kDeleteNotification, NotificationCenter::objectRef(this));
        break;
    case Qt::Key_Space:
        NotificationCenter::defaultCenter().postNotification(kSpaceDownNotification,
                                                             NotificationCenter::objectRef(this));
        break;
    case Qt::Key_Down:
        moveSelection(1);
        break;
    case Qt::Key_Up:
        moveSelection(-1);
        break;
    default:
        break;
    }
}

void DownloadTableView::moveSelection(int step)
{
    // Without a selection selectedRow is -1, so Down goes to row 0 while Up gives -2 and is
    // refused. A selection of several rows shrinks to the one target row.
    const int target = selectedRow() + step;
    if (target < 0 || target >= numberOfRows()) {
        return;
    }
    selectRowIndexes({target}, false);
    scrollTo(m_model->index(target, 0));
}

void DownloadTableView::mousePressEvent(QMouseEvent* event)
{
    // The right button's selection is decided when it goes up, by the menu's rule.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DownloadTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second of two quick presses arrives as a double click instead of a press, so it has to
    // be held back here as well.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void DownloadTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        const QPointF position = viewport()->mapFromGlobal(event->globalPosition());
        // Null stands for each refusal in cmMenuForEvent as well as for a menu that was not set;
        // either way the table's own policy decides next.
        if (const std::shared_ptr<CMMenu> menu = cmMenuForEvent(event)) {
            menu->popUpContextMenuAtLocation(position, viewport());
        } else {
            openStandardMenu(position.toPoint());
        }
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void DownloadTableView::openStandardMenu(const QPoint& position)
{
    // viewportEvent swallows the mouse's context-menu event, so Qt's choice by policy is repeated
    // here, with positions in viewport coordinates.
    switch (contextMenuPolicy()) {
    case Qt::ActionsContextMenu:
        if (!actions().isEmpty()) {
            auto* menu = new QMenu(this);
            // popup returns at once, so the menu has to delete itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addActions(actions());
            menu->popup(viewport()->mapToGlobal(position));
        }
        break;
    case Qt::CustomContextMenu:
        emit customContextMenuRequested(position);
        break;
    case Qt::DefaultContextMenu: {
        QContextMenuEvent standard(QContextMenuEvent::Mouse, position, viewport()->mapToGlobal(position));
        contextMenuEvent(&standard);
        break;
    }
    // The remaining policies, NoContextMenu and PreventContextMenu, open nothing.
    default:
        break;
    }
}

bool DownloadTableView::viewportEvent(QEvent* event)
{
    // A right click's menu opens when the button goes up, the themed one before the table's own.
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse) {
        // Only the release handler opens a menu for the mouse; a request from the keyboard has
        // another reason and goes on to QTableView.
        event->accept();
        return true;
    }
    // Row widgets are children of the viewport, so moving onto one sends the viewport no Leave
    // event.
    if (m_mouseListener) {
        if (event->type() == QEvent::Enter) {
            const QPointF position = static_cast<QEnterEvent*>(event)->position();
            // Remembering the entry point keeps a move at the same place from being reported
            // again.
            m_lastMovePosition = position;
            m_mouseListener->tableViewMouseEntered(this, position);
        } else if (event->type() == QEvent::Leave) {
            // This point lies outside the viewport, so the old position can't suppress a later
            // move.
            m_lastMovePosition = QPointF(-1, -1);
            m_mouseListener->tableViewMouseExited(this);
        }
    }
    return QTableView::viewportEvent(event);
}

bool DownloadTableView::eventFilter(QObject* watched, QEvent* event)
{
    // An application filter sees the events of objects that are no widgets too, such as windows,
    // so the type is checked before the cast.
    if (m_mouseListener && event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == viewport() || viewport()->isAncestorOf(widget)) {
            reportMouseMove(static_cast<QMouseEvent*>(event)->globalPosition());
        }
    }
    return QTableView::eventFilter(watched, event);
}

void DownloadTableView::reportMouseMove(const QPointF& globalPosition)
{
    // One move passes the filter once for each widget it is offered to on its way up.
    const QPointF position = viewport()->mapFromGlobal(globalPosition);
    if (position == m_lastMovePosition) {
        return;
    }
    m_lastMovePosition = position;
    // eventFilter has already checked that a listener is set.
    m_mouseListener->tableViewMouseMoved(this, position);
}

void DownloadTableView::paintEvent(QPaintEvent* event)
{
    // Each row's ground: the selection colour under a selected row, the list colour under the
    // others; the row widgets draw the rest over it.
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    // QTableView's own painting is not called, so no item, grid or focus frame is drawn. Rows
    // scrolled out of view have frames outside the dirty area and are skipped.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QRect frame(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        if (frame.intersects(dirty)) {
            DownloadCell::drawWithFrame(painter, frame, selectionModel()->isRowSelected(row, QModelIndex()));
        }
    }
    event->accept();
}

void DownloadTableView::updateGeometries()
{
    // The base class settles the scroll bars and the viewport size first; the row widgets are then
    // sized from the result.
    QTableView::updateGeometries();
    layoutRowWidgets();
}

void DownloadTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling the viewport shifts its children along with it; this sets them exactly on their
    // rows again.
    layoutRowWidgets();
}

void DownloadTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // The selection colour comes from paintEvent and spans the full row width, so the whole
    // viewport is redrawn.
    viewport()->update();
    emit selectionDidChange(this);
}

void DownloadTableView::layoutRowWidgets()
{
    for (int row = 0; row < m_rowWidgets.size(); ++row) {
        if (QWidget* widget = m_rowWidgets.at(row)) {
            widget->setGeometry(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
        }
    }
}

void DownloadTableView::releaseRowWidget(QWidget* widget)
{
    // A widget that has since been placed under another parent is left alone. Clearing the parent
    // ends Qt's ownership, so deleting the widget stays with its controller.
    if (widget && widget->parentWidget() == viewport()) {
        widget->hide();
        widget->setParent(nullptr);
    }
}
