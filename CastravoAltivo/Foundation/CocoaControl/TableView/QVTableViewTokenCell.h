#pragma once

#include <QStyledItemDelegate>

// A column cell that draws its text on a dark rounded chip (18 points high, at least 50 wide).
// GUI thread.
class QVTableViewTokenCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QVTableViewTokenCell(QObject* parent = nullptr);

    // The chip for a text of `textSize` in the title rectangle.
    static QRectF chipRect(const QRectF& titleRect, const QSizeF& textSize);
    // The text's rectangle: centred on the title rectangle for a centred text that fits, else on
    // the chip.
    static QRectF textRect(const QRectF& titleRect, const QSizeF& textSize, bool centred);
    void drawCell(QPainter& painter, const QRectF& frame, const QString& text, const QFont& font,
                  const QColor& textColor, bool centred) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
