#pragma once

#include "MainModule/AppEntry/QMSimpleWindow.h"

#include <QPointer>

// A window that shows one view controller: it owns the controller, takes its size from the
// controller's view and makes that view its content. Without a header it is a frameless tool
// window that can be key. It reports losing key status and closing. GUI thread.
class NSWindowEx : public QMSimpleWindow {
    Q_OBJECT
public:
    explicit NSWindowEx(bool titled = true, QWidget* parent = nullptr);

    // Takes ownership of `controller` (reparented to the window) and of `view` as the content.
    void setViewController(QObject* controller, QWidget* view);
    QObject* viewController() const { return m_viewController; }

signals:
    void windowDidResignKey();
    void windowWillClose();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QObject> m_viewController;
    bool m_wasActive = false;
};
