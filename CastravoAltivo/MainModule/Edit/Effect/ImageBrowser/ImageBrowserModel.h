#pragma once

#include <QAbstractListModel>

#include <cstdint>

class ImageBrowserView;

// The rows an ImageBrowserView lays out: one per item of its data source, counted at each
// reload (the data source's count holds until then). Titles come from the items; the cell asks
// the browser for images. GUI thread.
class ImageBrowserModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ImageBrowserModel(ImageBrowserView* browser);

    // Counts the items again and drops every row's state.
    void reload();
    int64_t count() const { return m_count; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ImageBrowserView* m_browser;
    int64_t m_count = 0;
};
