/*
 * Draws the selected item of a pop-up button, either through its cell or with the platform's combo
 * box style. The setters change the cell and then schedule a redraw of the button, since the cell
 * is a plain member and not a widget.
 */
#include "Foundation/CocoaControl/Control/CustomPopUpButton.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CustomPopUpButton::CustomPopUpButton(QWidget* parent) : PopUpButton(parent) {}

void CustomPopUpButton::setLeftImage(const QImage& image)
{
    m_cell.setLeftImage(image);
    update();
}

void CustomPopUpButton::setMiddleImage(const QImage& image)
{
    m_cell.setMiddleImage(image);
    update();
}

void CustomPopUpButton::setRightImage(const QImage& image)
{
    m_cell.setRightImage(image);
    update();
}

void CustomPopUpButton::setTitleImage(const QImage& image)
{
    m_cell.setTitleImage(image);
    update();
}

void CustomPopUpButton::setUseSystemDraw(bool use)
{
    m_cell.setUseSystemDraw(use);
    update();
}

QSize CustomPopUpButton::sizeHint() const
{
    // Fixed, whatever the titles and images.
    return {160, 28};
}

void CustomPopUpButton::paintEvent(QPaintEvent*)
{
    const auto item = selectedItem();
    // With nothing selected the title is empty and no item image is drawn, but the button itself
    // still is.
    const QString title = item ? item->title() : QString();
    if (m_cell.useSystemDraw()) {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.currentText = title;
        // The frame goes first because the label is drawn over it. Only the title is put in the
        // option, so the item's image and the cell's images do not appear in this mode.
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return;
    }
    QPainter painter(this);
    m_cell.drawWithFrame(painter, QRectF(rect()), title, item ? item->image() : QImage(), font());
}
