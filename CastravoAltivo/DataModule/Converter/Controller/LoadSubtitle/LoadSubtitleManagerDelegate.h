#pragma once

// Told after every change of an item's subtitle choice made through its manager. GUI thread.
class LoadSubtitleManagerDelegate {
public:
    virtual ~LoadSubtitleManagerDelegate() = default;
    virtual void loadSubTitleDidChange() {}
};
