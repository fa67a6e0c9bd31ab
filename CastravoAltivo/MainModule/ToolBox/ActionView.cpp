/*
 * Turns a mouse release inside the view into one call of the stored action; dragging out before
 * releasing cancels it.
 */
#include "MainModule/ToolBox/ActionView.h"

#include <QMouseEvent>
#include <QPainter>

ActionView::ActionView(QWidget* parent) : QWidget(parent) {}

void ActionView::sendAction()
{
    // The target pointer turns null once its object is destroyed, and calling an empty action
    // would throw.
    if (m_target && m_clickAction) {
        m_clickAction(this);
    }
}

void ActionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEnabled()) {
        return;
    }
    if (rect().contains(event->position().toPoint())) {
        sendAction();
    }
    update();
}

void ActionView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!isEnabled()) {
        painter.setOpacity(0.9);
    }
    painter.fillRect(event->rect(), Qt::white);
}
