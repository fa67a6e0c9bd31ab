/*
 * Fills a panel with one colour and decides in a single event handler where mouse input goes. The
 * respond flag drives both halves: it lets enter and leave reach the delegate, and it lets button,
 * move and wheel events pass on to the parent.
 */
#include "Foundation/CocoaControl/View/EditBackgroundView.h"

#include "Foundation/CocoaControl/View/EditBackgroundViewDelegate.h"

#include <QEvent>
#include <QPainter>

EditBackgroundView::EditBackgroundView(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
}

void EditBackgroundView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

bool EditBackgroundView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        // A missing delegate is fine: the event still gets its normal handling below.
        if (m_respondMouseEvent && m_delegate) {
            if (event->type() == QEvent::Enter) {
                m_delegate->viewMouseEntered(this, event);
            } else {
                m_delegate->viewMouseExited(this, event);
            }
        }
        return QWidget::event(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // Ignored events go on to the parent; accepted ones stop here.
        event->setAccepted(!m_respondMouseEvent);
        // Returning here bypasses QWidget's own mouse handlers, which would otherwise change the
        // accepted flag just set.
        return true;
    default:
        return QWidget::event(event);
    }
}

void EditBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}
