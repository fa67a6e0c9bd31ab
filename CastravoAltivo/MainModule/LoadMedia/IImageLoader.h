#pragma once

#include <QStringList>
#include <QVariantMap>

#include <cstdint>

class IImageLoader;

// Listener of an image load; GUI thread.
class IImageLoaderDelegate {
public:
    virtual ~IImageLoaderDelegate() = default;
    virtual void imageLoaderDidStartLoad(IImageLoader*) {}
    // The end report: "LoadedItemsKey", "FailLoadFilesKey", "CancelItemsKey", "isCancel".
    virtual void imageLoaderDidEndLoad(IImageLoader*, const QVariantMap& /*userInfo*/) {}
};

// What the media loader sheet needs of an image loader: its state (0 idle, 1 loading, 3
// finished), a load and a cancel. GUI thread.
class IImageLoader {
public:
    virtual ~IImageLoader() = default;
    virtual int32_t mediaLoadState() const = 0;
    // False (nothing reported) while a load runs.
    virtual bool loadFiles(const QStringList& paths, int32_t fastLoadType, IImageLoaderDelegate* delegate) = 0;
    // The end is still reported, from the event loop.
    virtual void cancelLoads() = 0;
};
