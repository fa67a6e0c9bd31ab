#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QStyledItemDelegate>

// The row look of the metadata editor's search results: a flat selection in the background colour
// and an underline inset by kMargin on both sides. Both colours are taken on first use and kept.
// GUI thread.
class UnderLineTableRowView : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double kMargin = 5.0;

    explicit UnderLineTableRowView(QObject* parent = nullptr);

    ThemeColor bgColor() const;
    ThemeColor underLineColor() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawSelectionInRect(QPainter* painter, const QRectF& rect) const;
    void drawUnderLineInRect(QPainter* painter, const QRectF& rect) const;

private:
    mutable ThemeColor m_bgColor;
    mutable ThemeColor m_underLineColor;
};
