#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

class IM_MediaItem;

// The device media window (phones, tablets and camcorders) as the main window drives it. GUI thread.
class IDeviceMediaLoadWndCtrl {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // The media the user chose in `window`.
        virtual void deviceMediaNeedAdd(IDeviceMediaLoadWndCtrl* window,
                                        const QList<std::shared_ptr<IM_MediaItem>>& medias) = 0;
    };

    static inline const QString kLoadTypeDevice = QStringLiteral("Device");
    static inline const QString kLoadTypeCam = QStringLiteral("Cam");

    virtual ~IDeviceMediaLoadWndCtrl() = default;
    // Not owned.
    virtual void setDelegate(Delegate* delegate) = 0;
    // kLoadTypeDevice or kLoadTypeCam.
    virtual void setStrLoadType(const QString& type) = 0;
    // Centres the window on `parentRect` (screen coordinates), takes the camcorder hub's show-info
    // delegate and runs the window modally; returns when it closes.
    virtual void runModal(const QRect& parentRect, bool isMobileDevice) = 0;
    virtual bool isVisible() const = 0;
};
