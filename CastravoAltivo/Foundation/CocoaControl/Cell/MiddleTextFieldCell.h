#pragma once

#include "Foundation/CocoaControl/Cell/TextFieldCell.h"

// A text cell that draws its value centred vertically in the title rectangle (and horizontally
// too for a centred alignment, as long as the text fits). No highlight colour.
class MiddleTextFieldCell : public TextFieldCell {
public:
    std::unique_ptr<TextFieldCell> clone() const override;

    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame) override;
    std::optional<QColor> highlightColorWithFrame(const QRectF& frame) const override;

    // Where a text of that value is drawn in `frame` by the centring rule.
    QRectF centeredTextRect(const AttributedString& value, const QRectF& frame) const;
};
