/*
 * Draws a cell's text over a rounded chip. paint gathers text, colour and alignment from the model
 * and the font from the view's option; drawCell measures the text once and gives the same title
 * rectangle and size to chipRect and textRect, which keeps the two in step.
 */
#include "Foundation/CocoaControl/TableView/QVTableViewTokenCell.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kChipHeight = 18;
constexpr qreal kMinimumChipWidth = 50;
const QColor kChipColor(47, 43, 44);
// The platform's text cell keeps its title two points in from the sides.
constexpr qreal kTitleInset = 2;

} // namespace

QVTableViewTokenCell::QVTableViewTokenCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRectF QVTableViewTokenCell::chipRect(const QRectF& titleRect, const QSizeF& textSize)
{
    // The top follows the text's height, so chip and text start level. A text 30 wide gets a chip
    // of 50, one 80 wide a chip of exactly 80.
    return QRectF(titleRect.x(), titleRect.y() + (titleRect.height() - textSize.height()) / 2,
                  textSize.width() > kMinimumChipWidth ? textSize.width() : kMinimumChipWidth, kChipHeight);
}

QRectF QVTableViewTokenCell::textRect(const QRectF& titleRect, const QSizeF& textSize, bool centred)
{
    const qreal w = textSize.width();
    const qreal span = centred && w <= titleRect.width() ? titleRect.width() : chipRect(titleRect, textSize).width();
    // On the chip, a text 30 wide starts 10 points in: (50 - 30) / 2. Rounding outwards to whole
    // points never leaves less room than was measured.
    return QRectF(titleRect.x() + (span - w) / 2, titleRect.y() + (titleRect.height() - textSize.height()) / 2, w,
                  textSize.height())
        .toAlignedRect();
}

void QVTableViewTokenCell::drawCell(QPainter& painter, const QRectF& frame, const QString& text, const QFont& font,
                                    const QColor& textColor, bool centred) const
{
    // Without this the minimum width would leave an empty chip.
    if (text.isEmpty()) {
        return;
    }
    const QRectF title = frame.adjusted(kTitleInset, 0, -kTitleInset, 0);
    const QFontMetricsF metrics(font);
    const QSizeF size = metrics.boundingRect(title, Qt::TextSingleLine, text).size();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath chip;
    chip.addRoundedRect(chipRect(title, size), 3, 3);
    painter.fillPath(chip, kChipColor);
    painter.setFont(font);
    painter.setPen(textColor);
    painter.drawText(textRect(title, size, centred), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void QVTableViewTokenCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    // A missing alignment counts as not centred.
    const bool centred = alignment.isValid() && (alignment.toInt() & Qt::AlignHCenter);
    const QVariant color = index.data(Qt::ForegroundRole);
    drawCell(*painter, option.rect, index.data(Qt::DisplayRole).toString(), option.font,
             color.isValid() ? color.value<QBrush>().color() : QColor(Qt::white), centred);
}
