#pragma once

#include <cstdint>

// What the VR video-mode chooser tells its delegate, on the GUI thread. The chooser's delegate is
// any QObject; only one that also derives from this class hears these, so a list that knows
// nothing of the chooser can be handed over as it is. Every method is optional.
class VideoModeSettingDelegate {
public:
    virtual ~VideoModeSettingDelegate() = default;

    // The shown mode, on every showing (set, picked or reset); `mode` may lie outside 0 to 5.
    virtual void notifyChangeVideoMode(int32_t mode) { (void)mode; }
    // "Apply to all": the mode, then (projection chooser shown) the projection.
    virtual void applyVideoModeToAllItem(int32_t mode) { (void)mode; }
    virtual void applyProjectionToAllItem(int32_t projection) { (void)projection; }
};
