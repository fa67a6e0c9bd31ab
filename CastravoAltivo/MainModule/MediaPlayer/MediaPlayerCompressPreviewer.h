#pragma once

#include "MainModule/ToolBox/VideoCompress/ICompressPreviewer.h"

// Registered at start as the compression previewer: it makes the shared player window only when
// a preview is asked for, so the start does not pay for the window.
class MediaPlayerCompressPreviewer : public ICompressPreviewer {
public:
    void previewCompressItem(const std::shared_ptr<IM_MediaItem>& item, const QVariantMap& compressDic) override;

    // The process's forwarder, registered with ICompressPreviewer::setShared.
    static void registerShared();
};
