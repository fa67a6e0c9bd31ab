#pragma once

// Receiver of the clip player's end, on the GUI thread. Not owned.
class MTPlayerViewControllerDelegate {
public:
    virtual ~MTPlayerViewControllerDelegate() = default;
    // Playback ended for good (after close), not when it moves on to the next clip.
    virtual void playDidStop() {}
};
