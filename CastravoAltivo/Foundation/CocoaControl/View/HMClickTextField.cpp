/*
 * Makes a label act as a button: a left press runs the stored action with the label itself as
 * sender.
 */
#include "Foundation/CocoaControl/View/HMClickTextField.h"

#include <QMouseEvent>

HMClickTextField::HMClickTextField(QWidget* parent) : QLabel(parent) {}

void HMClickTextField::setClickTarget(QObject* target, Action action)
{
    m_target = target;
    m_action = std::move(action);
}

void HMClickTextField::setStringValue(const QString& value)
{
    setText(value.isNull() ? QStringLiteral("") : value);
}

void HMClickTextField::mousePressEvent(QMouseEvent* event)
{
    if (!m_enableClick) {
        QLabel::mousePressEvent(event);
        return;
    }
    // The guarded pointer turns null once the target is destroyed, so an action that captured it
    // is not run afterwards.
    if (event->button() == Qt::LeftButton && m_target && m_action) {
        m_action(this);
    }
    event->accept();
}

void HMClickTextField::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_enableClick) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    // QWidget's default handler would treat the double click as another press and run the action a
    // second time.
    event->accept();
}
