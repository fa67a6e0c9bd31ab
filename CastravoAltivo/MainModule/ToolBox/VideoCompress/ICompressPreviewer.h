#pragma once

#include <QVariantMap>

#include <memory>

class IM_MediaItem;

// Who converts a short piece of an item with a compression target and plays it, modally (the
// player window). The settings view's Preview button stays disabled while none is registered.
// GUI thread.
class ICompressPreviewer {
public:
    virtual ~ICompressPreviewer() = default;
    // Returns when the preview window has closed.
    virtual void previewCompressItem(const std::shared_ptr<IM_MediaItem>& item, const QVariantMap& compressDic) = 0;

    // The registered previewer, not owned; it unregisters itself (null) before it goes away.
    static ICompressPreviewer* shared();
    static void setShared(ICompressPreviewer* previewer);
};
