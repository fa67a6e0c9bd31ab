#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class MediaItemViewCtr;

// The converting table's cell: paints a row's background and bottom line and tells the hosted
// row controller whether its table row is highlighted. The controller is not owned.
class MediaItemCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MediaItemCell(QObject* parent = nullptr);

    // Hosts `row`; its view joins `table`'s viewport when it is not there yet.
    void setCustomViewCtr(MediaItemViewCtr* row, QWidget* table);
    MediaItemViewCtr* customViewCtr() const { return m_itemViewCtr; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QPointer<MediaItemViewCtr> m_itemViewCtr;
};
