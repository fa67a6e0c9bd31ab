/*
 * Makes a label act as a link when the button is released, using the address and close flag last
 * passed to setParameter.
 */
#include "Foundation/CocoaControl/Window/QVTextFieldURL.h"

#include "Foundation/CocoaControl/Window/WarningBoxParameter.h"
#include "Foundation/Common/CommonFunUI.h"

#include <QMouseEvent>

QVTextFieldURL::QVTextFieldURL(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void QVTextFieldURL::setParameter(const WarningBoxParameter& parameter)
{
    m_url = parameter.str_url_c;
    m_clickToClose = parameter.bClickURLtoClose;
}

void QVTextFieldURL::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Letting go outside the label cancels the click, and a line without an address does nothing.
    if (m_url.isEmpty() || !rect().contains(event->position().toPoint())) {
        return;
    }
    CommonFunUI::openURL(m_url);
    if (m_clickToClose) {
        window()->setVisible(false);
    }
}
