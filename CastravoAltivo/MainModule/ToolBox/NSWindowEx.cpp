#include "MainModule/ToolBox/NSWindowEx.h"

#include <QCloseEvent>
#include <QEvent>

NSWindowEx::NSWindowEx(bool titled, QWidget* parent) : QMSimpleWindow(titled, parent)
{
    if (!titled) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    }
}

void NSWindowEx::setViewController(QObject* controller, QWidget* view)
{
    if (m_viewController && m_viewController != controller) {
        m_viewController->deleteLater();
    }
    m_viewController = controller;
    if (controller) {
        controller->setParent(this);
    }
    if (view) {
        const QSize size = view->size();
        setContentView(view);
        resize(size.width(), size.height() + (headerView() ? height() - contentView()->height() : 0));
    }
}

void NSWindowEx::changeEvent(QEvent* event)
{
    QMSimpleWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        if (m_wasActive && !active) {
            emit windowDidResignKey();
        }
        m_wasActive = active;
    }
}

void NSWindowEx::closeEvent(QCloseEvent* event)
{
    emit windowWillClose();
    QMSimpleWindow::closeEvent(event);
}
