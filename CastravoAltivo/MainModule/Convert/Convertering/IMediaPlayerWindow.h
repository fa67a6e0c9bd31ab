#pragma once

#include <cstdint>
#include <memory>

class IM_MediaItem;
class MediaPlayerItem;
class MediaPlayerListDelegate;

// The process's one player window as the converting list uses it. GUI thread.
class IMediaPlayerWindow {
public:
    virtual ~IMediaPlayerWindow() = default;
    virtual void setCastPlayBtnHidden(bool hidden) = 0;
    // The list stepped through (not owned); a list clears itself before it goes away.
    virtual void setListDelegate(MediaPlayerListDelegate* list) = 0;
    virtual MediaPlayerListDelegate* listDelegate() const = 0;
    // The VR mode of the source item, for the window's VR view.
    virtual void setOriginVRMode(int32_t mode) = 0;
    // Shows the window and plays the item with its edits through the effect player.
    virtual void playMediaItemByMPlayer(const std::shared_ptr<IM_MediaItem>& item) = 0;
    // The current item of the list being played.
    virtual void setPlayItem(const std::shared_ptr<MediaPlayerItem>& item) = 0;
};
