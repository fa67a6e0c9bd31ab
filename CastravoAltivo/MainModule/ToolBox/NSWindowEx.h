#pragma once

#include "MainModule/AppEntry/QMSimpleWindow.h"

#include <QPointer>

#include <functional>

class QEventLoop;

// A window that shows one view controller: it owns the controller, takes its size from the
// controller's view and makes that view its content. Without a header it is a frameless tool
// window that can be key. It reports losing key status and closing; a should-close hook may
// refuse a close, and windowWillClose comes only when the window really closes. GUI thread.
class NSWindowEx : public QMSimpleWindow {
    Q_OBJECT
public:
    // Asked before every close (close box, close()); false keeps the window open.
    using ShouldClose = std::function<bool()>;

    explicit NSWindowEx(bool titled = true, QWidget* parent = nullptr);

    // Takes ownership of `controller` (reparented to the window) and of `view` as the content.
    void setViewController(QObject* controller, QWidget* view);
    QObject* viewController() const { return m_viewController; }

    void setWindowShouldClose(ShouldClose hook) { m_shouldClose = std::move(hook); }
    // Shows the window application-modal and returns once it has closed (at once when it is
    // already in a modal run).
    void runModal();
    bool isInModalRun() const { return m_modalLoop != nullptr; }

signals:
    void windowDidResignKey();
    void windowWillClose();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QObject> m_viewController;
    bool m_wasActive = false;
    ShouldClose m_shouldClose;
    QEventLoop* m_modalLoop = nullptr;
};
