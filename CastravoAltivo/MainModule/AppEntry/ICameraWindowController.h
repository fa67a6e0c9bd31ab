#pragma once

class QWidget;

// The camcorder progress window ("Load Camcorder Files..." with Cancel), made anew for each run.
// GUI thread.
class ICameraWindowController {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // The window's Cancel.
        virtual void notifyCancelLoadCameraVideo() = 0;
    };

    virtual ~ICameraWindowController() = default;
    // Not owned.
    virtual void setDelegate(Delegate* delegate) = 0;
    // Shows the window as a sheet of `window` and brings it to the front.
    virtual void runModalWindow(QWidget* window) = 0;
    virtual bool isVisible() const = 0;
    virtual bool isSheet() const = 0;
    // Ends the sheet and closes the window.
    virtual void endSheet() = 0;
};
