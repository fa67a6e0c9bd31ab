#pragma once

#include <QRectF>
#include <QString>

// The host's answers on web pages the browser shows. GUI thread.
class MediaBrowserDownloadDelegate {
public:
    virtual ~MediaBrowserDownloadDelegate() = default;
    virtual bool isReelvaneWebSite(const QString& text) = 0;
    virtual bool isYoutubeWebSite(const QString& text) = 0;
    virtual bool isShouldDownloadURL(const QString& text) = 0;
    // Empty when the host gives none.
    virtual QRectF getMainWindowFrameRect() = 0;
    // A download of the page at `pageAddress` was added.
    virtual void downloadDidAdd(const QString& pageAddress) = 0;
    virtual void downloadDidFail() = 0;
    virtual void downloadHadSuccess() = 0;
};
