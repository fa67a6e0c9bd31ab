#pragma once

#include <memory>

class IM_MediaItem;
class PlayerViewController;
class QWidget;

// One pane of the edit window as the window drives it. GUI thread. The window owns the pane and
// its view; the preview is the window's and outlives the pane.
class EffectWindowPane {
public:
    virtual ~EffectWindowPane() = default;
    virtual QWidget* view() const = 0;
    virtual void setPlayerViewCtrl(PlayerViewController* ctrl) = 0;
    // Reads the item's records and keeps a copy of them to put back; clears the changed flag.
    virtual void loadFromMediaItem(const std::shared_ptr<IM_MediaItem>& item) = 0;
    virtual bool isChanged() const = 0;
    // Puts the copy taken at loading back into the item and the preview.
    virtual void undoChanges() = 0;
    // The tab shows this pane (after the box shows its view).
    virtual void paneDidShow() {}
};
