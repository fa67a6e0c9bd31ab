#pragma once

#include "Foundation/CocoaControl/Cell/TextFieldCell.h"

// A text cell whose drawing rectangle is centred on the text's height, so one line sits in the
// middle of a taller field.
class VerticalCenteredTextFieldCell : public TextFieldCell {
public:
    std::unique_ptr<TextFieldCell> clone() const override;
    QRectF drawingRectForBounds(const QRectF& bounds) const override;
};
