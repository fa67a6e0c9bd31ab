/*
 * Keeps the node list next to the grid that shows it and translates between grid rows and nodes
 * for the window's delegate. reloadDataWithItems gives both the same list in the same order, so a
 * row is an index into either. Selection changes flow from the grid into the nodes' flags and then
 * to the delegate; play requests reach it as a row.
 */
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserViewCrtl.h"

#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/LoadMobileDevice/DeviceMediaPreviewDelegate.h"
#include "MainModule/LoadMobileDevice/DeviceMediaViewConstants.h"
#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserView.h"

#include <algorithm>

DeviceImageBrowserViewCrtl::DeviceImageBrowserViewCrtl(QObject* parent) : QObject(parent) {}

DeviceImageBrowserViewCrtl::~DeviceImageBrowserViewCrtl()
{
    // The view may already have been destroyed elsewhere, which leaves the QPointer null; deleting
    // null does nothing.
    if (m_view) {
        m_view->setTgDelegate(nullptr);
    }
    delete m_view.data();
}

QWidget* DeviceImageBrowserViewCrtl::view()
{
    return imageBrowserView();
}

DeviceImageBrowserView* DeviceImageBrowserViewCrtl::imageBrowserView()
{
    if (!m_view) {
        m_view = new DeviceImageBrowserView;
        m_view->resize(760, 380);
        m_view->setTgDelegate(this);
        // This selection model belongs to the model set in the view's constructor; setting another
        // model would leave the connection on the old one.
        connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
        connect(m_view, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
            if (m_delegate && index.isValid() && index.row() < tracks().size()) {
                m_delegate->controlDidClickAtIndex(m_view, index.row());
            }
        });
    }
    return m_view;
}

QList<std::shared_ptr<QVMediaNode>> DeviceImageBrowserViewCrtl::tracks() const
{
    QMutexLocker lock(&m_mutex);
    return m_tracks;
}

void DeviceImageBrowserViewCrtl::reloadDataWithItems(const QList<std::shared_ptr<QVMediaNode>>& items)
{
    DeviceImageBrowserView* grid = imageBrowserView();
    {
        // The lock ends before the grid is touched: selectionChanged() takes the same
        // non-recursive mutex and would deadlock if it ran under it.
        QMutexLocker lock(&m_mutex);
        m_tracks = items;
    }
    grid->setNodes(items);
    grid->setEmptyImage(items.isEmpty() ? UIManager::sliceNamed(DeviceMediaViewConstants::kEmptySlice,
                                                                DeviceMediaViewConstants::kIllustrationSheet)
                                        : QImage());
}

void DeviceImageBrowserViewCrtl::clearSelection()
{
    imageBrowserView()->clearSelection();
}

void DeviceImageBrowserViewCrtl::refresh()
{
    if (m_view) {
        m_view->refresh();
    }
}

void DeviceImageBrowserViewCrtl::theme()
{
    imageBrowserView()->theme();
}

void DeviceImageBrowserViewCrtl::selectionChanged()
{
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes()) {
        rows << index.row();
    }
    // selectedIndexes() promises no order; rows picked as 4, 1 are reported as 1, 4.
    std::sort(rows.begin(), rows.end());
    {
        QMutexLocker lock(&m_mutex);
        // Every flag is cleared before the selected ones are set, so deselected nodes need no
        // tracking. The nodes must not be null.
        for (const auto& node : m_tracks) {
            node->setIsSelected(false);
        }
        for (int row : rows) {
            if (row >= 0 && row < m_tracks.size()) {
                m_tracks.at(row)->setIsSelected(true);
            }
        }
    }
    // Called with the mutex released, so the delegate may call tracks().
    if (m_delegate) {
        m_delegate->controlSelectionDidChanged(m_view, rows);
    }
}

void DeviceImageBrowserViewCrtl::shouldPlayMediaItem(const std::shared_ptr<QVMediaNode>& node)
{
    // Nodes are matched by pointer; one no longer in the list gives -1 and is ignored.
    const int index = int(tracks().indexOf(node));
    if (index >= 0 && m_delegate) {
        m_delegate->controlDidClickAtIndex(m_view, index);
    }
}
