#pragma once

#include "Foundation/CocoaControl/Cell/TextFieldCell.h"

#include <QColor>

// A text cell whose editor sits centred on the font's line and draws its insertion point in a
// settable colour (black by default). Drawing is the plain text cell's.
class VerticallyCenteredTextFieldCell : public TextFieldCell {
public:
    std::unique_ptr<TextFieldCell> clone() const override;

    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor& color) { m_insertionPointColor = color; }

    // The frame inset vertically by floor((height - text height) / 2) and raised by half the
    // line's leading.
    QRectF adjustedFrameToVerticallyCenterText(const QRectF& frame) const;
    QRectF editingFrameForBounds(const QRectF& bounds) const override;
    void setUpFieldEditorAttributes(FieldEditor& editor) const override;

private:
    QColor m_insertionPointColor = Qt::black;
};
