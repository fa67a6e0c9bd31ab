/*
 * Draws a cell's value, or its placeholder when the value is empty, centred on the title
 * rectangle. Measuring and drawing both start from titleRectForBounds, so a subclass moves the
 * text by overriding that one method.
 */
#include "Foundation/CocoaControl/Cell/MiddleTextFieldCell.h"

std::unique_ptr<TextFieldCell> MiddleTextFieldCell::clone() const
{
    return std::make_unique<MiddleTextFieldCell>(*this);
}

QRectF MiddleTextFieldCell::centeredTextRect(const AttributedString& value, const QRectF& frame) const
{
    const QRectF title = titleRectForBounds(frame);
    const QSizeF size = value.sizeForWidth(title.width(), title.height());
    QRectF rect(title.x(), title.y(), size.width(), size.height());
    // Only the left edge changes here; text wider than the title keeps starting at the title's
    // left edge.
    if (size.width() <= title.width() && alignment() == TextAlignmentCenter) {
        rect.moveLeft(title.x() + (title.width() - size.width()) / 2);
    }
    // Text taller than the title gets a negative offset: 30 high in a title 20 high starts 5 above
    // it, and the clip in drawInteriorWithFrame cuts what leaves the frame.
    rect.moveTop(title.y() + (title.height() - size.height()) / 2);
    return integral(rect);
}

void MiddleTextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setPen(resolvedTextColor());
    // The text may start left of centre when it is too wide; the frame still bounds it.
    painter.setClipRect(frame, Qt::IntersectClip);
    const AttributedString value = attributedStringValue();
    if (!value.isEmpty()) {
        const QRectF rect = centeredTextRect(value, frame);
        value.drawInRect(painter, rect.adjusted(0, 0, 1, 0));
    } else if (!placeholderString().isEmpty()) {
        const AttributedString placeholder = placeholderAttributedString();
        placeholder.drawInRect(painter, centeredTextRect(placeholder, frame).adjusted(0, 0, 1, 0));
    }
    painter.restore();
}

std::optional<QColor> MiddleTextFieldCell::highlightColorWithFrame(const QRectF& frame) const
{
    Q_UNUSED(frame);
    return std::nullopt;
}
