#pragma once

#include <memory>

class IM_MediaItem;
class PlayerViewController;

// What the dual preview tells the window that embeds it. All optional. GUI thread; the progress
// report comes from the event loop, after the event that caused it.
class PlayerViewControllerDelegate {
public:
    virtual ~PlayerViewControllerDelegate() = default;
    // Previous or next asks to switch to `item`: true lets the preview load it. Unanswered:
    // nothing happens.
    virtual bool answersChangedMediaItem() const { return false; }
    virtual bool playerViewCtrlChangedMediaItem(PlayerViewController* ctrl, const std::shared_ptr<IM_MediaItem>& item)
    {
        (void)ctrl;
        (void)item;
        return false;
    }
    virtual void playerViewCtrlDidStartPlay(PlayerViewController* ctrl) { (void)ctrl; }
    // Seconds in the preview's current time (joined sections in trim-joined mode).
    virtual void playerViewCtrlChangedProgressTime(PlayerViewController* ctrl, double seconds)
    {
        (void)ctrl;
        (void)seconds;
    }
};
