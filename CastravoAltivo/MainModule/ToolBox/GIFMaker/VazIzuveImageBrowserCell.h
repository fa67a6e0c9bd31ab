#pragma once

#include <QImage>
#include <QRect>
#include <QStyledItemDelegate>

// Draws one photo of the GIF maker's browser: no frame, the cell's background art, the thumbnail
// centred, a rounded selection border (247, 117, 99) and, on a selected cell only, the delete badge
// centred on the thumbnail's top-left corner. GUI thread.
class VazIzuveImageBrowserCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 100;
    static constexpr int kCellHeight = 92;
    static inline const QColor kSelectionColor = QColor(247, 117, 99);

    explicit VazIzuveImageBrowserCell(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a thumbnail of `imageSize` lies in a cell at `cellRect`.
    static QRect imageFrame(const QRect& cellRect, const QSize& imageSize);
    // The selection frame: the image frame grown by 3 on every side.
    static QRect selectionFrame(const QRect& cellRect, const QSize& imageSize);
    // Where the delete badge lies in a cell at `cellRect`.
    static QRect deleteBadgeRect(const QRect& cellRect, const QSize& imageSize);
    // Whether a click at `point` (view coordinates) hits the badge of a cell: only on a selected
    // cell, inside the cell and inside the badge.
    static bool isClikDelete(const QPoint& point, const QRect& cellRect, const QSize& imageSize, bool selected);

    // The art shared by every cell (made once).
    static const QImage& backgroundImage();
    static const QImage& deleteBadgeImage();
};
