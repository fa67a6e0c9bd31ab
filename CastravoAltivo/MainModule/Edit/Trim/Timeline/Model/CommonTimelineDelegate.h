#pragma once

// Told by the timeline model after a split or a delete changed the clips. Called on the GUI
// thread, inside the model's "GetInfoFromTimeline" lock for a delete.
class CommonTimelineDelegate {
public:
    virtual ~CommonTimelineDelegate() = default;
    virtual void commonTimelineDataChanged(bool needPlay) = 0;
};
