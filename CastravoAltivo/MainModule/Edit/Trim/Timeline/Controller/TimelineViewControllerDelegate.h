#pragma once

// What the timeline controller tells the trim window. All optional. GUI thread.
class TimelineViewControllerDelegate {
public:
    virtual ~TimelineViewControllerDelegate() = default;
    // Whether Cut may split at the playhead now.
    virtual void timelineUpdateSplitEnabled(bool enabled) { (void)enabled; }
    // After trims, resets and timeline changes.
    virtual void timelineUpdateTrimed() {}
    virtual void timelineScaleValueChanged() {}
    // The zoom slider's new minimum (the scale value at which the whole timeline fits).
    virtual void timelineScaleMinValueChanged(double value) { (void)value; }
};
