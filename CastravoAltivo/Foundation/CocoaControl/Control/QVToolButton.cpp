/*
 * Lets QPushButton paint itself first, so that the icon lies on top. The status that picks the
 * icon is set by callers through setButtonStatus and is separate from QPushButton's own pressed
 * state.
 */
#include "Foundation/CocoaControl/Control/QVToolButton.h"

#include <QPainter>

QVToolButton::QVToolButton(QWidget* parent) : QPushButton(parent) {}

void QVToolButton::setUpIcon(const QImage& icon)
{
    m_upIcon = icon;
    update();
}

void QVToolButton::setDownIcon(const QImage& icon)
{
    m_downIcon = icon;
    update();
}

void QVToolButton::setIconPoint(const QPointF& point)
{
    m_iconPoint = point;
    update();
}

void QVToolButton::setButtonStatus(bool down)
{
    m_down = down;
    update();
}

void QVToolButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    const QImage& icon = m_down ? m_downIcon : m_upIcon;
    // A null icon leaves the plain button; the other status's icon is not used instead.
    if (!icon.isNull()) {
        QPainter painter(this);
        painter.drawImage(QRectF(m_iconPoint, icon.deviceIndependentSize()), icon);
    }
}
