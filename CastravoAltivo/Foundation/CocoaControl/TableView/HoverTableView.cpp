/*
 * Tracks one hovered row and draws separators below the last row. Pointer moves arrive by two
 * paths: over the bare viewport through viewportEvent, and over cell widgets through the event
 * filter that watchCellWidgets installs on them. Both turn the position into a row and end in
 * setHoveredRow, which informs and repaints the old and the new row.
 */
#include "Foundation/CocoaControl/TableView/HoverTableView.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

void DrawSeparatorInRect(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, ThemeColor::gradientColorLow().color());
}

HoverTableView::HoverTableView(QWidget* parent) : NSTableViewExt(parent)
{
    setMouseTracking(true);
    // The table's mouse events come through the viewport, which needs tracking of its own to
    // report moves without a pressed button.
    viewport()->setMouseTracking(true);
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
}

double HoverTableView::yPositionPastLastRow() const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0) {
        return 0;
    }
    // The position is relative to the viewport, so it changes with scrolling and can lie outside
    // the visible area.
    return rowViewportPosition(rows - 1) + rowHeight(rows - 1);
}

QList<QRectF> HoverTableView::emptyAreaSeparators(double yPast, double rowHeight, double boundsHeight, double width)
{
    QList<QRectF> rects;
    // Without a positive step, y would not advance and the loop below could run forever.
    if (rowHeight <= 0) {
        return rects;
    }
    // With yPast 50, rowHeight 20 and boundsHeight 100, lines are made at 70 and 90; 110 ends the
    // loop.
    for (double y = yPast + rowHeight; y < boundsHeight; y += rowHeight) {
        rects.append(QRectF(0, y, width, 1));
    }
    return rects;
}

void HoverTableView::paintEvent(QPaintEvent* event)
{
    NSTableViewExt::paintEvent(event);
    QPainter painter(viewport());
    const double rowH = verticalHeader()->defaultSectionSize();
    for (const QRectF& rect :
         emptyAreaSeparators(yPositionPastLastRow(), rowH, viewport()->height(), viewport()->width())) {
        DrawSeparatorInRect(painter, rect);
    }
}

void HoverTableView::tellRow(int row, bool inside)
{
    // Covers -1 for no row, and an old row that has since left the model.
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex())) {
        return;
    }
    for (int column = 0; column < model()->columnCount(rootIndex()); ++column) {
        // The cast gives null for a cell without a widget or with one that does not take part, and
        // both are skipped.
        if (auto* aware = dynamic_cast<MouseInsideAware*>(indexWidget(model()->index(row, column, rootIndex())))) {
            aware->setMouseInside(inside);
        }
    }
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void HoverTableView::setHoveredRow(int row)
{
    if (row == m_hoveredRow) {
        return;
    }
    const int old = m_hoveredRow;
    // Stored before the rows are told, so that a widget asking for hoveredRow() meanwhile gets the
    // new one.
    m_hoveredRow = row;
    tellRow(old, false);
    tellRow(row, true);
}

// Called again on viewport moves, which picks up widgets set since the last one. Only the widgets
// in column 0 and their descendants are watched.
void HoverTableView::watchCellWidgets()
{
    if (!model()) {
        return;
    }
    for (int row = 0; row < model()->rowCount(rootIndex()); ++row) {
        if (QWidget* cell = indexWidget(model()->index(row, 0, rootIndex()))) {
            cell->setMouseTracking(true);
            // Removing first leaves a single registration however often this runs.
            cell->removeEventFilter(this);
            cell->installEventFilter(this);
            for (QWidget* child : cell->findChildren<QWidget*>()) {
                child->setMouseTracking(true);
                child->removeEventFilter(this);
                child->installEventFilter(this);
            }
        }
    }
}

void HoverTableView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    NSTableViewExt::rowsInserted(parent, start, end);
}

bool HoverTableView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
        watchCellWidgets();
        if (auto* mouse = dynamic_cast<QSinglePointEvent*>(event)) {
            // rowAt gives -1 below the last row, which clears the hover.
            setHoveredRow(rowAt(mouse->position().toPoint().y()));
        }
        break;
    case QEvent::Leave:
        // Leave also comes when the pointer passes onto a cell widget above the viewport, so the
        // real cursor position decides.
        if (!viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
            setHoveredRow(-1);
        }
        break;
    default:
        break;
    }
    return NSTableViewExt::viewportEvent(event);
}

bool HoverTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            const QPoint global = event->type() == QEvent::MouseMove
                                      ? static_cast<QMouseEvent*>(event)->globalPosition().toPoint()
                                      : static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
            // Goes through global coordinates, since the event's local ones are relative to the
            // watched widget, which may be a nested child.
            setHoveredRow(rowAt(viewport()->mapFromGlobal(global).y()));
            Q_UNUSED(widget);
        }
    }
    return NSTableViewExt::eventFilter(watched, event);
}
