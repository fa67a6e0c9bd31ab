/*
 * Holds the text, fonts and colours of a cell and lays out, measures and paints them. A value is
 * kept either as plain text, which is given the cell's attributes each time it is read, or as an
 * attributed string, which takes precedence and keeps its own. Painting runs from drawWithFrame
 * through the virtual drawInteriorWithFrame, which takes its rectangle from drawingRectForBounds.
 * While a cell is edited, the same font, colours and alignment go to a FieldEditor, placed by
 * editingFrameForBounds.
 */
#include "Foundation/CocoaControl/Cell/TextFieldCell.h"

#include "Foundation/CocoaControl/Cell/FieldEditor.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

// The text's distance from the cell's left and right edges.
constexpr qreal kTextInset = 4;

} // namespace

TextFieldCell::TextFieldCell()
    : m_placeholderColor(ThemeColor::plainColor(QColor(127, 127, 127))),
      m_backgroundColor(ThemeColor::plainColor(Qt::white))
{
    m_font = QFont(QStringLiteral("Noto Sans"));
    m_font.setPixelSize(13);
}

TextFieldCell::~TextFieldCell() = default;

// Each subclass has to override this with its own type; otherwise the copy is a plain
// TextFieldCell and loses the subclass's drawing and fields.
std::unique_ptr<TextFieldCell> TextFieldCell::clone() const
{
    return std::make_unique<TextFieldCell>(*this);
}

QString TextFieldCell::stringValue() const
{
    return m_attributedValue ? m_attributedValue->string() : m_stringValue;
}

void TextFieldCell::setStringValue(const QString& value)
{
    // Without the reset, stringValue and attributedStringValue would go on returning the old
    // attributed value.
    m_attributedValue.reset();
    m_stringValue = value;
}

AttributedString TextFieldCell::attributedStringValue() const
{
    // Returned as it was set: later changes to the cell's font, colour or alignment do not reach
    // it.
    if (m_attributedValue) {
        return *m_attributedValue;
    }
    // Built anew at each call, so a changed font or text colour shows at the next drawing.
    QTextCharFormat attributes;
    attributes.setFont(m_font);
    attributes.setForeground(resolvedTextColor());
    AttributedString value(m_stringValue, attributes);
    value.setParagraphStyle(ParagraphStyle{m_alignment, m_lineBreakMode});
    return value;
}

void TextFieldCell::setAttributedStringValue(const AttributedString& value)
{
    m_attributedValue = value;
    m_stringValue = value.string();
}

AttributedString TextFieldCell::placeholderAttributedString() const
{
    QTextCharFormat attributes;
    attributes.setFont(m_font);
    attributes.setForeground(m_placeholderColor.color());
    AttributedString value(m_placeholder, attributes);
    value.setParagraphStyle(ParagraphStyle{m_alignment, m_lineBreakMode});
    return value;
}

QColor TextFieldCell::resolvedTextColor() const
{
    return m_textColor.isNull() ? QColor(Qt::black) : m_textColor.color();
}

QRectF TextFieldCell::titleRectForBounds(const QRectF& bounds) const
{
    // Bounds 100 wide from x = 0 give a title 92 wide from x = 4.
    return bounds.adjusted(kTextInset, 0, -kTextInset, 0);
}

QRectF TextFieldCell::drawingRectForBounds(const QRectF& bounds) const
{
    return bounds.adjusted(kTextInset, 0, -kTextInset, 0);
}

// Measures the text in the width left between the insets and adds them back: text 50 wide gives a
// cell 58 wide.
QSizeF TextFieldCell::cellSizeForBounds(const QRectF& bounds) const
{
    const AttributedString value = attributedStringValue();
    QSizeF text = value.sizeForWidth(bounds.width() - 2 * kTextInset, bounds.height());
    if (value.isEmpty()) {
        // An empty value has no line to measure, so the font supplies the height and the cell does
        // not collapse. The width is then just the two insets.
        text = QSizeF(0, std::ceil(QFontMetricsF(m_font).height()));
    }
    return {text.width() + 2 * kTextInset, text.height()};
}

void TextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    if (drawsBackground()) {
        // Painted before the interior, which would otherwise be covered.
        painter.fillRect(frame, m_backgroundColor.color());
    }
    drawInteriorWithFrame(painter, frame);
}

void TextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame)
{
    const QRectF rect = drawingRectForBounds(frame);
    painter.save();
    painter.setPen(resolvedTextColor());
    const AttributedString value = attributedStringValue();
    if (!value.isEmpty()) {
        value.drawInRect(painter, rect);
    } else if (!m_placeholder.isEmpty()) {
        placeholderAttributedString().drawInRect(painter, rect);
    }
    painter.restore();
}

std::optional<QColor> TextFieldCell::highlightColorWithFrame(const QRectF& frame) const
{
    Q_UNUSED(frame);
    // The platform's selection colour is the theme accent.
    return ThemeColor::color_7B4DBC().color();
}

void TextFieldCell::setUpFieldEditorAttributes(FieldEditor& editor) const
{
    editor.setFont(m_font);
    editor.setTextColor(resolvedTextColor());
    // The paragraph style supplies the horizontal alignment; the vertical one is fixed to the
    // centre.
    editor.setAlignment(ParagraphStyle{m_alignment, m_lineBreakMode}.qtAlignment() | Qt::AlignVCenter);
    editor.setPlaceholderText(m_placeholder);
    // Changes one role in a copy of the editor's palette, so the other colours stay.
    QPalette palette = editor.palette();
    palette.setColor(QPalette::PlaceholderText, m_placeholderColor.color());
    editor.setPalette(palette);
}

QRectF TextFieldCell::editingFrameForBounds(const QRectF& bounds) const
{
    return drawingRectForBounds(bounds);
}

// A rectangle at y = 10, 30 high, with a height of 20 has d = 10 and becomes y = 15, 20 high. One
// that is not taller comes back unchanged.
QRectF TextFieldCell::verticallyCentered(const QRectF& rect, qreal height)
{
    QRectF result = rect;
    const float d = float(rect.height()) - float(height);
    if (d > 0) {
        result.setHeight(rect.height() - d);
        result.moveTop(rect.y() + d / 2);
    }
    return result;
}

// Grows the rectangle outwards to whole coordinates, so no part of the text is cut: x from 1.5 to
// 11.7 becomes 1 to 12. An empty rectangle loses its position and comes back as a null one at the
// origin.
QRectF TextFieldCell::integral(const QRectF& rect)
{
    if (rect.isEmpty()) {
        return {};
    }
    const qreal left = std::floor(rect.left());
    const qreal top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}
