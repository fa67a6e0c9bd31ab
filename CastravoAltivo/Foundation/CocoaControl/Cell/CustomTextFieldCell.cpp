/*
 * Puts an optional picture under a text cell: the picture replaces the base class's frame drawing
 * and just the interior is drawn over it, while without a picture the base class draws everything.
 */
#include "Foundation/CocoaControl/Cell/CustomTextFieldCell.h"

std::unique_ptr<TextFieldCell> CustomTextFieldCell::clone() const
{
    return std::make_unique<CustomTextFieldCell>(*this);
}

void CustomTextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame)
{
    if (m_backgroundImg.isNull()) {
        TextFieldCell::drawWithFrame(painter, frame);
        return;
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1);
    painter.drawImage(frame, m_backgroundImg);
    painter.restore();
    drawInteriorWithFrame(painter, frame);
}
