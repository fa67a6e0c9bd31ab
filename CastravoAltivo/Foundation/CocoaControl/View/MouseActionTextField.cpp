/*
 * Overrides the mouse events without calling QLineEdit, which is what keeps clicks from placing a
 * cursor or selecting. Accepting each event also keeps it from passing on to the parent widget.
 */
#include "Foundation/CocoaControl/View/MouseActionTextField.h"

#include "Foundation/CocoaControl/View/MouseActionTextFieldDelegate.h"

#include <QMouseEvent>

MouseActionTextField::MouseActionTextField(QWidget* parent) : QLineEdit(parent) {}

void MouseActionTextField::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_delegate) {
        m_delegate->mouseDownAction(this);
    }
}

void MouseActionTextField::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void MouseActionTextField::mouseMoveEvent(QMouseEvent* event)
{
    // Swallowed so that a drag cannot select text.
    event->accept();
}

void MouseActionTextField::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
