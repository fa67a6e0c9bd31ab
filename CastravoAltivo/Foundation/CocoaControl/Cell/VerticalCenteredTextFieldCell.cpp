/*
 * Centres the base cell's drawing rectangle on the height that cellSizeForBounds gives for the
 * same bounds, and clones itself as its own type.
 */
#include "Foundation/CocoaControl/Cell/VerticalCenteredTextFieldCell.h"

std::unique_ptr<TextFieldCell> VerticalCenteredTextFieldCell::clone() const
{
    return std::make_unique<VerticalCenteredTextFieldCell>(*this);
}

QRectF VerticalCenteredTextFieldCell::drawingRectForBounds(const QRectF& bounds) const
{
    return verticallyCentered(TextFieldCell::drawingRectForBounds(bounds), cellSizeForBounds(bounds).height());
}
