/*
 * Keeps one process-wide guarded pointer to the main window, and falls back to the active window
 * while it is unset or its widget has been destroyed.
 */
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace ApplicationAppMainWindow {

namespace {

QPointer<QWidget>& delegateMainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void setDelegateMainWindow(QWidget* window)
{
    delegateMainWindow() = window;
}

QWidget* applicationMainWindow()
{
    if (QWidget* window = delegateMainWindow()) {
        return window;
    }
    return QApplication::activeWindow();
}

} // namespace ApplicationAppMainWindow
