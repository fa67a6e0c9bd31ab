#pragma once

#include <QString>
#include <QVariantMap>
#include <QtPlugin>

#include <cstdint>

class IM_MediaBrowserControllerDelegate;
class QWidget;

// The media browser a plug-in provides: the root object of the plug-in library implements it and
// names kIM_MediaBrowserControllerIID in its metadata. The host owns the library; the controller
// lives until the host unloads it. GUI thread.
class IM_MediaBrowserController {
public:
    virtual ~IM_MediaBrowserController() = default;
    virtual void displayPage(uint32_t page) = 0;
    virtual void setBrandName(const QString& name) = 0;
    virtual void setProductName(const QString& name) = 0;
    // Extensions without dots, joined by ";".
    virtual void setVideoExtension(const QString& extensions) = 0;
    virtual void setAudioExtension(const QString& extensions) = 0;
    // Images (QImage) and colours (QColor) by the keys the browser knows, and scroller class names.
    virtual void setCustomDisplayParameters(const QVariantMap& parameters) = 0;
    // Not owned; the host clears it before it goes.
    virtual void setDelegate(IM_MediaBrowserControllerDelegate* delegate) = 0;
    // The browser's view, owned by the controller.
    virtual QWidget* view() = 0;
    virtual void refresh() = 0;
    virtual void stopPreview() = 0;
    virtual void showTransferPageState(int32_t state) = 0;
    virtual void setDownloadFolderPath(const QString& path) = 0;
    virtual void setMaxDownloadNumber(int64_t count) = 0;
    virtual bool taskIsTransfering() = 0;
};

#define kIM_MediaBrowserControllerIID "com.castravo.Panorel.IM_MediaBrowserController/1.0"
Q_DECLARE_INTERFACE(IM_MediaBrowserController, kIM_MediaBrowserControllerIID)
