#pragma once

#include <QString>

// The host's side of the browser's transfers to devices. GUI thread.
class MediaBrowserTransferDelegate {
public:
    virtual ~MediaBrowserTransferDelegate() = default;
    virtual void transferTaskDidFinished(const QString& file) = 0;
};
