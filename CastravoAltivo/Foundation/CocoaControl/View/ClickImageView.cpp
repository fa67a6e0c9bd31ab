/*
 * Turns a label into a link that opens its stored address when a mouse button is released over it.
 */
#include "Foundation/CocoaControl/View/ClickImageView.h"

#include "Foundation/Common/CommonFunUI.h"

#include <QMouseEvent>

ClickImageView::ClickImageView(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press even after the pointer has left it,
    // so dragging off cancels the click.
    if (!m_url.isEmpty() && rect().contains(event->position().toPoint())) {
        CommonFunUI::openURL(m_url);
    }
    event->accept();
}
