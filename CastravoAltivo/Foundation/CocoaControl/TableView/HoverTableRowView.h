#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QStyledItemDelegate>

// Paints each row of a HoverTableView: the hover colour under the pointer (also over a selected
// row), else the selection colour on a selected row, and an optional 1-point separator along the
// bottom edge. GUI thread.
class HoverTableRowView : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HoverTableRowView(bool drawSeperator, QObject* parent = nullptr);

    bool drawSeperator() const { return m_drawSeperator; }
    void setDrawSeperator(bool draw) { m_drawSeperator = draw; }
    ThemeColor hoverColor() const { return ThemeColor::color_565253(); }
    ThemeColor selectedColor() const { return ThemeColor::color_393636(); }
    // The separator along the bottom edge of `bounds`.
    static QRectF separatorRect(const QRectF& bounds);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_drawSeperator;
};
