#pragma once

#include "Foundation/CocoaAdditions/AttributedString.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class FieldEditor;

// The state and drawing of a one-line text field: value (plain or attributed), placeholder, font,
// colours, alignment and the rectangles the text is laid out in. A cell is a plain painter
// object: a widget (CellTextField) and an item delegate (TextFieldCellDelegate) both draw with it.
// Rectangles are in the caller's coordinates (top-left origin). GUI thread.
class TextFieldCell {
public:
    TextFieldCell();
    virtual ~TextFieldCell();
    // A copy of the same class with the same state (delegates draw with copies).
    virtual std::unique_ptr<TextFieldCell> clone() const;

    QString stringValue() const;
    void setStringValue(const QString& value);
    // The value with the cell's font, text colour, alignment and line break, unless an attributed
    // value was set; setting a plain value drops the attributed one.
    AttributedString attributedStringValue() const;
    void setAttributedStringValue(const AttributedString& value);
    QString placeholderString() const { return m_placeholder; }
    void setPlaceholderString(const QString& placeholder) { m_placeholder = placeholder; }
    ThemeColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const ThemeColor& color) { m_placeholderColor = color; }
    AttributedString placeholderAttributedString() const;

    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    // Unset (null) reads as the platform's black.
    ThemeColor textColor() const { return m_textColor; }
    void setTextColor(const ThemeColor& color) { m_textColor = color; }
    virtual QColor resolvedTextColor() const;
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) { m_lineBreakMode = mode; }
    virtual bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color) { m_backgroundColor = color; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isSelectable() const { return m_selectable || m_editable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    // Set by the host while a field editor edits the cell's text.
    bool isEditingOrSelecting() const { return m_editingOrSelecting; }
    void setEditingOrSelecting(bool editing) { m_editingOrSelecting = editing; }

    // The bounds less the 4-point text inset at each side.
    virtual QRectF titleRectForBounds(const QRectF& bounds) const;
    virtual QRectF drawingRectForBounds(const QRectF& bounds) const;
    // The value's size (wrapped to the bounds' width when the line break wraps) plus the insets;
    // one line high for an empty value.
    virtual QSizeF cellSizeForBounds(const QRectF& bounds) const;

    // Background (when drawn), then the interior.
    virtual void drawWithFrame(QPainter& painter, const QRectF& frame);
    // The value (or, when it is empty, the placeholder) from the top of the drawing rectangle.
    virtual void drawInteriorWithFrame(QPainter& painter, const QRectF& frame);
    // The fill of a highlighted (selected) cell; none draws no highlight.
    virtual std::optional<QColor> highlightColorWithFrame(const QRectF& frame) const;

    // Font, colours and alignment handed to the editor that edits the cell.
    virtual void setUpFieldEditorAttributes(FieldEditor& editor) const;
    // Where the editor goes while the cell is edited or selected.
    virtual QRectF editingFrameForBounds(const QRectF& bounds) const;

protected:
    // The height of `rect` cut to `height` and centred, when it is taller (single precision).
    static QRectF verticallyCentered(const QRectF& rect, qreal height);
    static QRectF integral(const QRectF& rect);

private:
    QString m_stringValue;
    std::optional<AttributedString> m_attributedValue;
    QString m_placeholder;
    ThemeColor m_placeholderColor;
    QFont m_font;
    ThemeColor m_textColor;
    TextAlignment m_alignment = TextAlignmentNatural;
    LineBreakMode m_lineBreakMode = LineBreakByClipping;
    bool m_drawsBackground = false;
    ThemeColor m_backgroundColor;
    bool m_enabled = true;
    bool m_editable = false;
    bool m_selectable = false;
    bool m_editingOrSelecting = false;
};
