#include "Foundation/CocoaAdditions/ApplicationTerminate.h"

#include "Basterra/IM_Logger.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

ApplicationTerminate* g_current = nullptr;
bool g_terminating = false;

} // namespace

ApplicationTerminate::ApplicationTerminate(QObject* parent) : QObject(parent)
{
    g_current = this;
    g_terminating = false;
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationTerminate::~ApplicationTerminate()
{
    if (g_current == this) {
        g_current = nullptr;
        g_terminating = false;
    }
}

bool ApplicationTerminate::isTerminating()
{
    return g_current != nullptr && g_terminating;
}

void ApplicationTerminate::stopModalWindows()
{
    // Each pass ends the innermost one; a window that refuses to go must not hold the loop.
    for (int pass = 0; pass < 32; ++pass) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->done(0);
        } else {
            modal->close();
        }
        if (modal->isVisible()) {
            modal->hide();
        }
    }
}

bool ApplicationTerminate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        terminate();
        return true;
    }
    // The Quit item's key where its shortcut cannot reach: a window of its own (the media
    // browser, Preferences) or a sheet, which blocks the main window's shortcuts. A key press
    // arrives here only when no shortcut took it.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) == quitKey()) {
        IM_Logger::share().logInfo("quit key in %s", watched->metaObject()->className());
        QCoreApplication::quit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationTerminate::terminate()
{
    if (!g_terminating) {
        g_terminating = true;
        IM_Logger::share().logInfo("quitting: the windows close");
        stopModalWindows();
        // Guarded: a window's close may delete other windows.
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            windows.append(window);
        }
        for (const QPointer<QWidget>& window : windows) {
            if (window && window->isVisible()) {
                window->close();
            }
        }
    }
    // Whatever a window answered: the quit is not refused.
    QCoreApplication::exit(0);
}
