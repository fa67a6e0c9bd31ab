#include "MainModule/ToolBox/GIFMaker/VazIzuveImageBrowserView.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/GIFMaker/PhotoImageObject.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveImageBrowserCell.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveImageBrowserDataSource.h"

#include "Platform/MainQueue.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

class VazIzuveImageBrowserView::Model : public QAbstractListModel {
public:
    explicit Model(VazIzuveImageBrowserView* view) : QAbstractListModel(view), m_view(view) {}

    int rowCount(const QModelIndex& parent) const override
    {
        auto* source = m_view->m_dataSource;
        return parent.isValid() || !source ? 0 : source->numberOfItemsInImageBrowser(m_view);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* source = m_view->m_dataSource;
        const PhotoImageObject* item = source ? source->imageBrowserItemAtIndex(m_view, index.row()) : nullptr;
        if (!item) {
            return {};
        }
        switch (role) {
        case Qt::DecorationRole:
            return item->getImage();
        case Qt::ToolTipRole:
        case Qt::UserRole:
            return item->imageUID();
        default:
            return {};
        }
    }
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    VazIzuveImageBrowserView* m_view;
};

VazIzuveImageBrowserView::VazIzuveImageBrowserView(QWidget* parent) : QListView(parent)
{
    m_model = new Model(this);
    m_cell = new VazIzuveImageBrowserCell(this);
    setModel(m_model);
    setItemDelegate(m_cell);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static); // moves go through the data source
    setResizeMode(QListView::Adjust);
    setSpacing(kCellSpacing / 2);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, ThemeColor::backgroundColor().color());
    viewport()->setPalette(palette);
}

VazIzuveImageBrowserView::~VazIzuveImageBrowserView() = default;

void VazIzuveImageBrowserView::reloadData()
{
    m_model->reload();
}

QList<int> VazIzuveImageBrowserView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int VazIzuveImageBrowserView::dropIndexAt(const QPoint& point) const
{
    const QModelIndex under = indexAt(point);
    if (under.isValid()) {
        const QRect rect = visualRect(under);
        return point.x() > rect.center().x() ? under.row() + 1 : under.row();
    }
    const int count = m_model->rowCount({});
    // Between cells: the nearest cell of the row decides.
    for (int row = 0; row < count; ++row) {
        const QRect rect = visualRect(m_model->index(row, 0)).adjusted(-kCellSpacing, 0, kCellSpacing, 0);
        if (rect.contains(point)) {
            return point.x() > rect.center().x() ? row + 1 : row;
        }
    }
    return count;
}

void VazIzuveImageBrowserView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex under = indexAt(point);
    m_pressRow = under.isValid() ? under.row() : -1;
    m_pressPoint = point;
    m_dragging = false;
    if (under.isValid() && event->button() == Qt::LeftButton) {
        const QImage image = under.data(Qt::DecorationRole).value<QImage>();
        const bool selected = selectionModel()->isSelected(under);
        if (VazIzuveImageBrowserCell::isClikDelete(point, visualRect(under), image.size(), selected)) {
            // The removal comes after this click is handled, so the list does not change under it.
            const int row = under.row();
            QPointer<VazIzuveImageBrowserView> self(this);
            MainQueue::async([self, row] {
                if (self && self->m_dataSource) {
                    self->m_dataSource->imageBrowserRemoveItemsAtIndexes(self, {row});
                    self->reloadData();
                }
            });
            m_pressRow = -1;
        }
    }
    QListView::mousePressEvent(event);
}

void VazIzuveImageBrowserView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressRow >= 0 && (event->buttons() & Qt::LeftButton)) {
        const QPoint point = event->position().toPoint();
        if (!m_dragging && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            if (!selectionModel()->isSelected(m_model->index(m_pressRow, 0))) {
                selectionModel()->select(m_model->index(m_pressRow, 0), QItemSelectionModel::ClearAndSelect);
            }
        }
        if (m_dragging) {
            m_dropIndex = dropIndexAt(point);
            viewport()->update();
            return; // no rubber band while moving photos
        }
    }
    QListView::mouseMoveEvent(event);
}

void VazIzuveImageBrowserView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_dragging = false;
        m_dropIndex = -1;
        const QList<int> moved = selectedRows();
        const int destination = dropIndexAt(event->position().toPoint());
        if (m_dataSource && !moved.isEmpty() &&
            m_dataSource->imageBrowserMoveItemsAtIndexes(this, moved, destination)) {
            // The moved photos stay selected at their new places.
            int first = destination;
            for (int row : moved) {
                if (row < destination) {
                    --first;
                }
            }
            reloadData();
            QItemSelection selection(m_model->index(first, 0), m_model->index(first + int(moved.size()) - 1, 0));
            selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        }
        viewport()->update();
        m_pressRow = -1;
        return;
    }
    m_pressRow = -1;
    QListView::mouseReleaseEvent(event);
}

void VazIzuveImageBrowserView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_dragging || m_dropIndex < 0) {
        return;
    }
    // The insertion mark: a line before the cell the photos will stand before.
    const int count = m_model->rowCount({});
    QRect cell = cellRect(std::min(m_dropIndex, count - 1));
    const int x = m_dropIndex < count ? cell.left() - kCellSpacing / 4 : cell.right() + kCellSpacing / 4;
    QPainter painter(viewport());
    painter.setPen(QPen(VazIzuveImageBrowserCell::kSelectionColor, 2));
    painter.drawLine(x, cell.top(), x, cell.bottom());
}
