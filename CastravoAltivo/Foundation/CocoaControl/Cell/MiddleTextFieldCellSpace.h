#pragma once

#include "Foundation/CocoaControl/Cell/MiddleTextFieldCell.h"

// A MiddleTextFieldCell whose text starts 20 points further right.
class MiddleTextFieldCellSpace : public MiddleTextFieldCell {
public:
    static constexpr qreal kIndent = 20;

    std::unique_ptr<TextFieldCell> clone() const override;
    QRectF titleRectForBounds(const QRectF& bounds) const override;
};
