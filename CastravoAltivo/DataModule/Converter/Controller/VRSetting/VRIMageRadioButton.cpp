/*
 * Draws a thin rounded outline over the base button's own painting while the button is checked.
 */
#include "DataModule/Converter/Controller/VRSetting/VRIMageRadioButton.h"

#include <QPainter>
#include <QPainterPath>

VRIMageRadioButton::VRIMageRadioButton(QWidget* parent) : HoverButton(parent)
{
    setCheckable(true);
    // Checking this button does not uncheck its siblings; a one-of-many choice has to be kept from
    // outside.
    setAutoExclusive(false);
}

void VRIMageRadioButton::paintEvent(QPaintEvent* event)
{
    HoverButton::paintEvent(event);
    if (!isChecked()) {
        return;
    }
    QPainter painter(this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in, so that the one-point line falls on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(kOutlineColor, 1));
    // The outline stays hollow, since a fill would cover what the base has just painted.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, kOutlineRadius, kOutlineRadius);
    painter.restore();
}
