#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>

#include <memory>

class DeviceImageBrowserView;
class QVMediaNode;

// One cell of the device thumbnail grid: the node's picture in the image frame, its title below
// (one line, cut at the end), a 3-point selection border around the picture and, on the hovered
// playable cell, the play mark 14 points above the picture's centre. GUI thread.
class DeviceImageBrowserCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellSide = 110;
    static constexpr int kTitleHeight = 18;
    static constexpr int kSelectionBorder = 3;
    static constexpr int kPlayMarkRaise = 14;
    // The selection border's colour.
    static QColor selectionColor() { return QColor(246, 117, 100); }

    explicit DeviceImageBrowserCell(DeviceImageBrowserView* view);

    // A video of a device (media type 2); anything else, camcorder clips included, has no mark.
    static bool canPlay(const QVMediaNode& node);
    // The picture's part of a cell.
    static QRect imageFrame(const QRect& cell);
    // Where the mark goes in a cell.
    static QRect playMarkFrame(const QRect& cell, const QSize& mark);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QImage pictureOf(const QVMediaNode& node) const;

    DeviceImageBrowserView* m_view;
    // Pictures read from files, by path.
    mutable QHash<QString, QImage> m_pictures;
};
