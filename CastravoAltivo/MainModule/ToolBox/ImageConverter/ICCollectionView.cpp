/*
 * Keeps one cell widget for each picture, in the same order, so an index means the same in both
 * lists. Cells report presses, double clicks and commands here; the grid turns the cell into an
 * index, updates the selection itself and passes the other requests to the delegate, if there is
 * one. The selection lives in the cells and is gathered from them when asked for. New content and
 * a changed size both end in layoutCells.
 */
#include "MainModule/ToolBox/ImageConverter/ICCollectionView.h"

#include "MainModule/ToolBox/ImageConverter/ICCollectionViewDelegate.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionViewItem.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"

#include <QResizeEvent>

namespace {
// Space between cells and also around the outer edge.
constexpr int kGap = 12;
} // namespace

ICCollectionView::ICCollectionView(QWidget* parent) : QScrollArea(parent)
{
    m_canvas = new QWidget;
    m_canvas->setAutoFillBackground(false);
    setWidget(m_canvas);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

void ICCollectionView::setContent(const QList<std::shared_ptr<IM_ImageItemCtrl>>& items)
{
    // Pictures are matched by object identity, so a new object for the same picture starts
    // unselected.
    QSet<IM_ImageItemCtrl*> selected;
    for (ICCollectionViewItem* cell : m_cells) {
        if (cell->isSelected()) {
            selected.insert(cell->representedObject().get());
        }
    }
    // Old cells are destroyed at once, so pointers got from itemAtIndex do not outlive this call.
    qDeleteAll(m_cells);
    m_cells.clear();
    m_items = items;
    for (const auto& item : items) {
        auto* cell = new ICCollectionViewItem(this, item);
        cell->setSelected(selected.contains(item.get()));
        // A child added to a parent that is already visible stays hidden until it is shown.
        cell->show();
        m_cells << cell;
    }
    layoutCells();
}

void ICCollectionView::reloadData()
{
    for (ICCollectionViewItem* cell : m_cells) {
        cell->reload();
    }
}

void ICCollectionView::reloadItemAtIndex(int index)
{
    if (ICCollectionViewItem* cell = itemAtIndex(index)) {
        cell->reload();
    }
}

QList<int> ICCollectionView::selectionIndexes() const
{
    QList<int> out;
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i]->isSelected()) {
            out << i;
        }
    }
    return out;
}

// Replaces the whole selection: cells not listed are deselected, and indexes out of range have no
// effect.
void ICCollectionView::setSelectionIndexes(const QList<int>& indexes)
{
    for (int i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->setSelected(indexes.contains(i));
    }
}

ICCollectionViewItem* ICCollectionView::itemAtIndex(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index] : nullptr;
}

int ICCollectionView::indexOfCell(const ICCollectionViewItem* cell) const
{
    // The cast only satisfies the list's element type; the cell is not changed. An unknown cell
    // gives -1, which the handlers below use to ignore it.
    return static_cast<int>(m_cells.indexOf(const_cast<ICCollectionViewItem*>(cell)));
}

void ICCollectionView::cellPressed(ICCollectionViewItem* cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                   const QPoint& location)
{
    const int index = indexOfCell(cell);
    if (index < 0) {
        return;
    }
    // A right click leaves the selection alone, so the delegate gets the index of the clicked
    // cell, which may not be a selected one.
    if (button == Qt::RightButton) {
        if (m_delegate) {
            m_delegate->collectionViewRightClick(this, index, location);
        }
        return;
    }
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
        cell->setSelected(!cell->isSelected());
    } else {
        setSelectionIndexes({index});
    }
}

void ICCollectionView::cellDoubleClicked(ICCollectionViewItem* cell)
{
    const int index = indexOfCell(cell);
    if (index >= 0 && m_delegate) {
        m_delegate->collectionViewDoubleClickAtIndex(this, index);
    }
}

void ICCollectionView::cellSentCommand(ICCollectionViewItem* cell, int command)
{
    if (m_delegate && indexOfCell(cell) >= 0) {
        m_delegate->collectionViewDidSendCommand(this, command, cell);
    }
}

void ICCollectionView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layoutCells();
}

void ICCollectionView::layoutCells()
{
    const int width = std::max(viewport()->width(), ICCollectionViewItem::kWidth + 2 * kGap);
    // After the leading gap each column takes a cell and one gap, hence the subtraction. The width
    // above has a floor of one cell with its gaps, so a narrow view still gets a column.
    const int columns = std::max(1, (width - kGap) / (ICCollectionViewItem::kWidth + kGap));
    for (int i = 0; i < m_cells.size(); ++i) {
        const int column = i % columns;
        const int row = i / columns;
        m_cells[i]->move(kGap + column * (ICCollectionViewItem::kWidth + kGap),
                         kGap + row * (ICCollectionViewItem::kHeight + kGap));
    }
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, and no cells give 0. The canvas
    // must be sized by hand because the scroll area does not resize it.
    const int rows = (static_cast<int>(m_cells.size()) + columns - 1) / columns;
    m_canvas->resize(width, kGap + rows * (ICCollectionViewItem::kHeight + kGap));
}
