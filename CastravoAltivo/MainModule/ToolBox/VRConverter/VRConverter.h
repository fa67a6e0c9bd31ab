#pragma once

#include <QObject>
#include <QPointer>

class NSWindowEx;
class VRConvertionViewCtrl;

// The VR converter's host: it makes the converter's window on first use after each close and
// runs it application-modal. Closing while a conversion runs asks first; a closed window takes
// its page and task with it. GUI thread.
class VRConverter : public QObject {
    Q_OBJECT
public:
    explicit VRConverter(QObject* parent = nullptr);
    ~VRConverter() override;

    // Shows the window over the application's main window; returns when it has closed.
    void show();

    // Asked before the window closes: refused while converting unless the user cancels.
    bool windowShouldClose();
    void windowWillClose();

    // The window of the next show: the open one, else a new one with a new page.
    NSWindowEx* ensureWindow();
    // Null while no window is open.
    NSWindowEx* window() const;
    VRConvertionViewCtrl* viewCtrl() const;

private:
    QPointer<NSWindowEx> m_window;
};
