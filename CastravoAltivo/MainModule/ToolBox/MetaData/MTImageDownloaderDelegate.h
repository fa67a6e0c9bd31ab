#pragma once

#include <QByteArray>
#include <QString>

// Told of one picture download of MTImageDownloaderCenter, on the GUI thread. Each message is
// optional: the centre sends it only when its listener implements this interface.
class MTImageDownloaderDelegate {
public:
    virtual ~MTImageDownloaderDelegate() = default;
    virtual void imageDownloaderDidStartDownloadImage(const QString& /*address*/) {}
    virtual void imageDownloaderDidSuccessDownloadImageData(const QByteArray& /*data*/, const QString& /*address*/) {}
    virtual void imageDownloaderDidFailedDownloadImage(const QString& /*address*/) {}
};
