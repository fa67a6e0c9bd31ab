/*
 * Presents the data source's items to Qt as a flat list, with the count taken in reload serving as
 * the bound for every later row request, while titles and identifiers are fetched afresh through
 * the browser.
 */
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserModel.h"

#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserDataSource.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserItem.h"
#include "MainModule/Edit/Effect/ImageBrowser/ImageBrowserView.h"

#include <algorithm>
#include <limits>

ImageBrowserModel::ImageBrowserModel(ImageBrowserView* browser) : QAbstractListModel(browser), m_browser(browser) {}

void ImageBrowserModel::reload()
{
    beginResetModel();
    ImageBrowserDataSource* source = m_browser->dataSource();
    const int64_t count = source ? source->numberOfItemsInImageBrowser(m_browser) : 0;
    // A negative count becomes 0, and the upper limit keeps the cast in rowCount from overflowing
    // int.
    m_count = std::clamp<int64_t>(count, 0, std::numeric_limits<int>::max());
    endResetModel();
}

int ImageBrowserModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent must report 0.
    return parent.isValid() ? 0 : int(m_count);
}

QVariant ImageBrowserModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_count) {
        return {};
    }
    const ImageBrowserItem* item = m_browser->itemAtIndex(index.row());
    if (!item) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return item->imageTitle();
    case Qt::UserRole:
        return item->imageUID();
    default:
        return {};
    }
}

Qt::ItemFlags ImageBrowserModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
