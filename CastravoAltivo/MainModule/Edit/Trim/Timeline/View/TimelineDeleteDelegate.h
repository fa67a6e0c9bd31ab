#pragma once

// The target of the Delete key in the timeline and clip views. A delegate that is not one lets
// the key go on to the next widget (from the timeline view). GUI thread.
class TimelineDeleteDelegate {
public:
    virtual ~TimelineDeleteDelegate() = default;
    virtual void deleteFocusClips() = 0;
};
