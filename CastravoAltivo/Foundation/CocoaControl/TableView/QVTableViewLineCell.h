#pragma once

#include <QStyledItemDelegate>

// A column cell that only fills its frame, grown by a point above and below, with the item's
// background colour (Qt::BackgroundRole); its title is not drawn. GUI thread.
class QVTableViewLineCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QVTableViewLineCell(QObject* parent = nullptr);

    static void drawCell(QPainter& painter, const QRectF& frame, const QColor& background);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
