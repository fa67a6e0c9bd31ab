/*
 * Leaves drawing and hit decisions to the cell and keeps only the state of a click in progress. A
 * left press on an enabled button goes to the cell's trackEvent, whose answer hands the press to
 * the base pop-up, opens the menu or arms a main click. The release performs the first menu item's
 * action if a click was armed and ends inside the button.
 */
#include "Foundation/CocoaControl/Control/ImagePopUpButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ImagePopUpButton::ImagePopUpButton(QWidget* parent) : PopUpButton(parent) {}

void ImagePopUpButton::setIconImage(const QImage& image)
{
    m_cell.setIconImage(image);
    update();
}

void ImagePopUpButton::setArrowAndBgImage(const QImage& image)
{
    m_cell.setArrowAndBgImage(image);
    update();
}

void ImagePopUpButton::setTitleAttribute(const QFont& font, const QColor& color)
{
    m_cell.setTitleAttribute(font, color);
    update();
}

void ImagePopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_cell.drawWithFrame(painter, QRectF(rect()), titleOfSelectedItem(), isEnabled(), font());
}

void ImagePopUpButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        return;
    }
    switch (m_cell.trackEvent(event->type(), event->position(), QRectF(rect()))) {
    case ImagePopUpButtonCell::Tracking::Platform:
        PopUpButton::mousePressEvent(event);
        break;
    case ImagePopUpButtonCell::Tracking::OpenMenu:
        // trackEvent has to run first, because it fills in a location that is still zero.
        popUpMenuAt(m_cell.menuShowLocation());
        break;
    case ImagePopUpButtonCell::Tracking::MainClick:
        m_mainClick = true;
        setDown(true);
        break;
    case ImagePopUpButtonCell::Tracking::Handled:
        break;
    }
}

void ImagePopUpButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool completed = m_mainClick && rect().contains(event->position().toPoint());
    // Reset before the action runs, so that the action finds no click in progress.
    m_mainClick = false;
    setDown(false);
    if (completed) {
        if (auto first = menu()->itemAtIndex(0)) {
            first->performAction();
        }
    }
}

void ImagePopUpButton::keyPressEvent(QKeyEvent* event)
{
    if (m_cell.showsMenuWhenArrowClicked()) {
        // Accepting the key keeps it from travelling on to the parent widget.
        event->accept();
        return;
    }
    PopUpButton::keyPressEvent(event);
}
