/*
 * Keeps m_open true just while the window is installed as an event filter on the application, with
 * beginFakeMenu and endFakeMenu as the pair that changes both. A press or key elsewhere, seen by
 * eventFilter, and a loss of activation, seen by changeEvent, both end in endFakeMenu.
 */
#include "Foundation/CocoaControl/Window/PopupWindow.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

PopupWindow::PopupWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

PopupWindow::~PopupWindow()
{
    if (m_open) {
        qApp->removeEventFilter(this);
    }
}

void PopupWindow::beginFakeMenu()
{
    if (!m_open) {
        qApp->installEventFilter(this);
        m_open = true;
    }
    show();
    raise();
    activateWindow();
}

void PopupWindow::endFakeMenu()
{
    if (m_open) {
        qApp->removeEventFilter(this);
        // Cleared before close(), which can itself cost the window its activation;
        // windowDidResignKey then finds the menu shut and does not call back in.
        m_open = false;
    }
    close();
}

void PopupWindow::windowDidResignKey(QWidget* window)
{
    if (m_open && window == this) {
        endFakeMenu();
    }
}

bool PopupWindow::isOwnEvent(QObject* watched) const
{
    if (watched->isWidgetType()) {
        return static_cast<QWidget*>(watched)->window() == this;
    }
    // Qt passes input through the native window object before the widget, so that object must
    // count as own or clicks inside would close the menu.
    if (watched->isWindowType()) {
        return watched == windowHandle();
    }
    return true;
}

bool PopupWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_open) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Wheel:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        if (isOwnEvent(watched)) {
            return false;
        }
        endFakeMenu();
        return true;
    default:
        return false;
    }
}

void PopupWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        windowDidResignKey(this);
    }
}
