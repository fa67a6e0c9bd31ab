#pragma once

#include <memory>

class IM_MediaItem;
class MediaPlayerItem;

// The list the player window steps through with its next and previous buttons and at the end of a
// file. Called by the player window on the GUI thread; it does not own the list, and a list that
// goes away first clears itself from the window. Each step moves the list's played row; null
// means there is nothing to play.
class MediaPlayerListDelegate {
public:
    virtual ~MediaPlayerListDelegate() = default;
    // Whether a row follows the played one.
    virtual bool nextPlayItemEnabled() = 0;
    // The next row, the first after the last.
    virtual std::shared_ptr<MediaPlayerItem> nextPlayItem() = 0;
    // The previous row, the last before the first.
    virtual std::shared_ptr<MediaPlayerItem> previousItem() = 0;
};

// A list whose rows are media items with their edits (the converting list): the player then plays
// the item itself. The window tests for it with dynamic_cast.
class MediaPlayerMediaItemListDelegate {
public:
    virtual ~MediaPlayerMediaItemListDelegate() = default;
    // The same moves as nextPlayItem and previousItem, giving the row's item.
    virtual std::shared_ptr<IM_MediaItem> nextMediaItem() = 0;
    virtual std::shared_ptr<IM_MediaItem> prevMediaItem() = 0;
};
