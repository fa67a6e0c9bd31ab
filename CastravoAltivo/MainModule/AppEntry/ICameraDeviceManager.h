#pragma once

#include <QString>

#include <cstdint>

// What a found camera tells the main window.
class ICameraItem {
public:
    virtual ~ICameraItem() = default;
    // How many clips were found.
    virtual int64_t videoItemCount() const = 0;
};

// The camcorder import hub as the main window uses it. GUI thread.
class ICameraDeviceManager {
public:
    // The hub's one show-info listener.
    class ShowInfoDelegate {
    public:
        virtual ~ShowInfoDelegate() = default;
        virtual void notifyStartCameraLoader() {}
        virtual void notifyShowCameraInfomation(const ICameraItem& /*item*/) {}
        virtual void notifyShowCameraInfoForID() {}
        virtual void notifyCancelCameraLoader() {}
        // The user must grant access to `path`: the folder chosen, or a null text.
        virtual QString authorizationPathWindow(const QString& /*path*/) { return {}; }
    };

    virtual ~ICameraDeviceManager() = default;
    // Not owned; null removes it.
    virtual void setShowInfoDelegate(ShowInfoDelegate* delegate) = 0;
    virtual void cancelLoadCameraMediaVideo() = 0;
};
