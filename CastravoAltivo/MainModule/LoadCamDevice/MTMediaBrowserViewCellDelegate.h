#pragma once

class MTMediaBrowserViewCell;

// Receiver of a plain grid cell's selection, on the GUI thread. Nothing sends it yet.
class MTMediaBrowserViewCellDelegate {
public:
    virtual ~MTMediaBrowserViewCellDelegate() = default;
    virtual void mediaBrowserViewCellDidSelected(MTMediaBrowserViewCell* cell) { (void)cell; }
};
