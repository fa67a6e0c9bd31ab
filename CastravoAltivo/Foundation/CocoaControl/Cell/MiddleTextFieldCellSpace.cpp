/*
 * Moves only the left edge of the title in, so centred text that fits shifts by 10, not 20.
 */
#include "Foundation/CocoaControl/Cell/MiddleTextFieldCellSpace.h"

std::unique_ptr<TextFieldCell> MiddleTextFieldCellSpace::clone() const
{
    return std::make_unique<MiddleTextFieldCellSpace>(*this);
}

QRectF MiddleTextFieldCellSpace::titleRectForBounds(const QRectF& bounds) const
{
    return MiddleTextFieldCell::titleRectForBounds(bounds).adjusted(kIndent, 0, 0, 0);
}
