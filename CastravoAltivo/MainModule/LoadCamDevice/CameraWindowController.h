#pragma once

#include "MainModule/AppEntry/ICameraWindowController.h"

#include <QObject>
#include <QPointer>

class MGHoverButton;
class MGProgressIndicator;
class QDialog;
class QLabel;
class QWidget;

// The "Load Camcorder Files..." progress sheet: a spinning indicator, the message and Cancel. The
// main window shows it with Cancel while a camera's clips load, the device-load window without
// (then 120 points high). The window is built on first use. GUI thread.
class CameraWindowController : public QObject, public ICameraWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 150;
    static constexpr int kHeightWithoutCancel = 120;

    CameraWindowController();
    ~CameraWindowController() override;

    // Hides Cancel; also when called before the window is built.
    void setHiddenCancel();
    bool isHiddenCancle() const { return m_isHiddenCancle; }

    void setDelegate(Delegate* delegate) override { m_delegate = delegate; }
    Delegate* delegate() const { return m_delegate; }
    void runModalWindow(QWidget* window) override;
    bool isVisible() const override;
    bool isSheet() const override;
    void endSheet() override;
    // The Cancel action: the delegate hears it, the sheet ends.
    void cancelLoadCamraVideo();

    QDialog* window();
    QLabel* messageField() const { return m_message; }
    MGHoverButton* cancelButton() const { return m_cancel; }
    MGProgressIndicator* progressIndicator() const { return m_progress; }

private:
    void windowDidLoad();

    QPointer<QDialog> m_window;
    QLabel* m_message = nullptr;
    MGHoverButton* m_cancel = nullptr;
    MGProgressIndicator* m_progress = nullptr;
    Delegate* m_delegate = nullptr;
    bool m_isHiddenCancle = false;
};
