#pragma once

class MTMediaBrowserItemView;

// Receiver of a thumbnail cell's check box and play button, on the GUI thread. Not owned.
class MTMediaBrowserItemViewDelegate {
public:
    virtual ~MTMediaBrowserItemViewDelegate() = default;
    virtual void mediaBrowserViewCellDidChangedCheckboxState(MTMediaBrowserItemView* cell, bool checked)
    {
        (void)cell;
        (void)checked;
    }
    virtual void mediaBrowserViewCellDidClickedPlayButton(MTMediaBrowserItemView* cell) { (void)cell; }
};
