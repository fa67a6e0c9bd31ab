#pragma once

#include <QWidget>

// A borderless, transparent window that behaves like an open menu (a "fake menu"): from
// beginFakeMenu to endFakeMenu an application event filter drops every wheel event, lets this
// window's own events through, and answers any other press or key by closing the menu and
// dropping the event, so the click that closes it does nothing else. Losing the active state
// closes it too. GUI thread.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit PopupWindow(QWidget* parent = nullptr);
    ~PopupWindow() override;

    void beginFakeMenu();
    void endFakeMenu();
    bool isFakeMenuOpen() const { return m_open; }
    // The window stopped being active: closes the menu when it is this one.
    void windowDidResignKey(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool isOwnEvent(QObject* watched) const;

    bool m_open = false;
};
