/*
 * Draws the device nodes as a wrapping icon grid and turns mouse events into hover, selection,
 * menu and play requests. The view holds the node list; its model and cell delegate read it back
 * through count() and nodeAt(), so a list change must run inside Model::reset. Hover is one row
 * number that the mouse handlers set. A play request goes to the delegate as a node, not a row.
 */
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserView.h"

#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserCell.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserViewDelegate.h"

#include <QAbstractListModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

// The nodes as rows; the cells read the nodes through the view.
class DeviceImageBrowserView::Model : public QAbstractListModel {
public:
    explicit Model(DeviceImageBrowserView* view) : QAbstractListModel(view), m_view(view) {}
    // The change runs between the begin and end calls because rowCount() reads the view's list
    // directly: swapped outside them, the list would disagree with what the view and selection
    // model still hold.
    void reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    void refresh()
    {
        // With no nodes the last row would be -1, which gives an invalid index, so an empty grid
        // sends no signal.
        if (m_view->count() > 0) {
            emit dataChanged(index(0), index(m_view->count() - 1));
        }
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_view->count(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index has row -1, for which nodeAt() gives null and the answer is an empty
        // value.
        const auto node = m_view->nodeAt(index.row());
        if (!node) {
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            return node->imageTitle();
        }
        return {};
    }

private:
    DeviceImageBrowserView* m_view;
};

DeviceImageBrowserView::DeviceImageBrowserView(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("DeviceImageBrowserView"));
    m_model = new Model(this);
    setModel(m_model);
    setItemDelegate(new DeviceImageBrowserCell(this));
    setViewMode(QListView::IconMode);
    // Icon mode lets items be dragged by default; Static pins them to the grid.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(kSpacing);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    // Without tracking, move events come only while a button is held and hovering would not be
    // noticed.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    theme();
}

DeviceImageBrowserView::~DeviceImageBrowserView() = default;

void DeviceImageBrowserView::theme()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ThemeColor::backgroundColor());
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor());
    setPalette(palette);
    viewport()->setAutoFillBackground(true);
    viewport()->update();
}

void DeviceImageBrowserView::setNodes(const QList<std::shared_ptr<QVMediaNode>>& nodes)
{
    // The old row would point at a different node in the new list; no repaint is needed here, as
    // the reset redraws the grid.
    m_hoveredRow = -1;
    m_model->reset([&] { m_nodes = nodes; });
}

std::shared_ptr<QVMediaNode> DeviceImageBrowserView::nodeAt(int row) const
{
    return row >= 0 && row < m_nodes.size() ? m_nodes.at(row) : nullptr;
}

void DeviceImageBrowserView::refresh()
{
    m_model->refresh();
    viewport()->update();
}

void DeviceImageBrowserView::setEmptyImage(const QImage& image)
{
    m_emptyImage = image;
    viewport()->update();
}

QRect DeviceImageBrowserView::playRect(const QRect& cell)
{
    // bottom() is the last pixel row inside the cell, hence the + 1. A 110 x 110 cell at (0, 0)
    // gives x 40 and y 109 + 1 - 40 - 40 = 30.
    return QRect(cell.left() + kPlayOffset, cell.bottom() + 1 - kPlayOffset - kPlaySide, kPlaySide, kPlaySide);
}

void DeviceImageBrowserView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (m_nodes.isEmpty() && !m_emptyImage.isNull()) {
        QPainter painter(viewport());
        const QRect area = viewport()->rect();
        // QRect::center() rounds down, and the + 1 makes up for it: in a viewport 100 wide the
        // centre is 49, so a picture 40 wide starts at 49 - 20 + 1 = 30, with 30 left on both
        // sides.
        painter.drawImage(QPoint(area.center().x() - m_emptyImage.width() / 2 + 1,
                                 area.center().y() - m_emptyImage.height() / 2 + 1),
                          m_emptyImage);
    }
}

void DeviceImageBrowserView::setHoveredRow(int row)
{
    if (row == m_hoveredRow) {
        return;
    }
    const int before = m_hoveredRow;
    m_hoveredRow = row;
    // Both the cell that loses the mark and the one that gains it are redrawn; going from row 2 to
    // -1 redraws row 2 alone.
    for (int changed : {before, row}) {
        if (changed >= 0) {
            viewport()->update(visualRect(m_model->index(changed)));
        }
    }
}

void DeviceImageBrowserView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    setHoveredRow(index.isValid() ? index.row() : -1);
    QListView::mouseMoveEvent(event);
}

void DeviceImageBrowserView::leaveEvent(QEvent* event)
{
    setHoveredRow(-1);
    QListView::leaveEvent(event);
}

void DeviceImageBrowserView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        const QModelIndexList chosen = selectionModel()->selectedIndexes();
        // A right click inside a selection of several cells keeps it, so the menu acts on all of
        // them; otherwise the clicked cell becomes the whole selection. A click on empty space
        // leaves the selection alone.
        if (chosen.size() == 1 || !selectionModel()->isSelected(index)) {
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    if (m_menu && selectionModel()->hasSelection()) {
        m_menu->popup(event->globalPosition().toPoint());
    }
}

void DeviceImageBrowserView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const auto node = index.isValid() ? nodeAt(index.row()) : nullptr;
    if (event->button() == Qt::LeftButton && node && DeviceImageBrowserCell::canPlay(*node)) {
        // Select adds the cell without clearing the others. The release point, not the press
        // point, decides whether the play rectangle was hit.
        selectionModel()->select(index, QItemSelectionModel::Select);
        if (playRect(visualRect(index)).contains(point) && m_tgDelegate) {
            m_tgDelegate->shouldPlayMediaItem(node);
        }
    }
    QListView::mouseReleaseEvent(event);
}
