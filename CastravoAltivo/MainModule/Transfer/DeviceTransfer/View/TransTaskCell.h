#pragma once

#include <QStyledItemDelegate>

#include <memory>

class DownloadedItem;

// The row of one waiting file in the Transfer page's pop-up: its icon (the item's own, else a
// video or an audio slice) and its file name, shortened in the middle to fit. Draws no highlight.
// The model's Qt::UserRole gives the item as std::shared_ptr<DownloadedItem>. GUI thread.
class TransTaskCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 42;
    static constexpr int kIconX = 10;
    static constexpr int kIconTop = 11;
    static constexpr int kIconSize = 20;
    static constexpr int kNameX = 35;
    static constexpr int kNameTop = 14;
    // Room the name leaves in the cell's width.
    static constexpr int kNameMargin = 67;

    explicit TransTaskCell(QObject* parent = nullptr);

    // The shown name: the file name cut to 50 characters, or to 40 or 30 while it is wider (12-point
    // system font) than `cellWidth` - 67.
    static QString displayName(const QString& filePath, int cellWidth);
    static QImage iconFor(const DownloadedItem& item);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
