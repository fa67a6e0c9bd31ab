/*
 * Passes compression previews on to the shared player window; the forwarder is a function-local
 * static, so the registered pointer stays valid after registerShared() returns.
 */
#include "MainModule/MediaPlayer/MediaPlayerCompressPreviewer.h"

#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

void MediaPlayerCompressPreviewer::previewCompressItem(const std::shared_ptr<IM_MediaItem>& item,
                                                       const QVariantMap& compressDic)
{
    MediaPlayerWinCtrl::shared().previewCompressItem(item, compressDic);
}

void MediaPlayerCompressPreviewer::registerShared()
{
    static MediaPlayerCompressPreviewer forwarder;
    ICompressPreviewer::setShared(&forwarder);
}
