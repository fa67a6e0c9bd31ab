#pragma once

#include <QString>

#include <cstdint>

class MediaAdder;
class MediaBrowserDownloadDelegate;
class MediaBrowserPlayer;
class MediaBrowserTransferDelegate;
class MediaInfoDelegate;

// What the browser asks of its host. GUI thread. Every object answered is the host's, valid while
// the host lives; null means the host offers none.
class IM_MediaBrowserControllerDelegate {
public:
    virtual ~IM_MediaBrowserControllerDelegate() = default;
    virtual MediaBrowserPlayer* player() = 0;
    virtual MediaInfoDelegate* mediaInfoDelegate() = 0;
    virtual MediaAdder* mediaAdder() = 0;
    virtual MediaBrowserDownloadDelegate* downloadDelegate() = 0;
    virtual MediaBrowserTransferDelegate* transferDelegate() = 0;
    virtual bool shouldAuthenticateFolderAccess() = 0;
    virtual bool shouldShowDVDDriver() = 0;
    // Empty: the browser's own name.
    virtual QString nameForPage(uint32_t page) = 0;
    virtual bool shouldShowWifiTransfer() = 0;
    // The browser begins to open `file` itself.
    virtual void didStartLoadFile(const QString& file) = 0;
};
