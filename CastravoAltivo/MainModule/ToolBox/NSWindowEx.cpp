/*
 * Runs a window around one controller and its view, optionally as a modal loop of its own.
 * runModal() blocks in a local event loop until closeEvent() lets a close through and quits it, or
 * until the window is destroyed. changeEvent() turns activation changes into the signal for lost
 * key status.
 */
#include "MainModule/ToolBox/NSWindowEx.h"

#include "Foundation/CocoaControl/Window/CustomTitleBar.h"

#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>

NSWindowEx::NSWindowEx(bool titled, QWidget* parent) : QMSimpleWindow(titled, parent)
{
    if (!titled) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    }
}

void NSWindowEx::setViewController(QObject* controller, QWidget* view)
{
    // The replaced controller is deleted later, from the event loop, so it may still be on the
    // call stack here. Setting the same controller again keeps it.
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
        // The title bar's height is fixed; the content below it keeps the view's size.
        resize(size.width(), size.height() + (headerView() ? titleBar()->maximumHeight() : 0));
    }
}

void NSWindowEx::runModal()
{
    if (m_modalLoop) {
        return;
    }
    if (windowModality() != Qt::ApplicationModal) {
        // The modality of a shown window takes effect at its next showing.
        if (isVisible()) {
            hide();
        }
        setWindowModality(Qt::ApplicationModal);
    }
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    // The window can be deleted while the loop runs, so its members are touched afterwards only if
    // this pointer is still set.
    QPointer<NSWindowEx> alive(this);
    // A window deleted during its run ends the run too.
    const auto connection = connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    if (alive) {
        disconnect(connection);
        m_modalLoop = nullptr;
    }
}

void NSWindowEx::changeEvent(QEvent* event)
{
    QMSimpleWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        const bool active = isActiveWindow();
        // Only the step from active to inactive is reported, not repeated inactive states.
        if (m_wasActive && !active) {
            emit windowDidResignKey();
        }
        m_wasActive = active;
    }
}

void NSWindowEx::closeEvent(QCloseEvent* event)
{
    if (m_shouldClose && !m_shouldClose()) {
        event->ignore();
        return;
    }
    emit windowWillClose();
    QMSimpleWindow::closeEvent(event);
    if (m_modalLoop) {
        m_modalLoop->quit();
    }
}
