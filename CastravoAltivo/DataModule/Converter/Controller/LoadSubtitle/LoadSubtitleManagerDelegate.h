#pragma once

#include <QString>

// Told after every change of an item's subtitle choice made through its manager, and of a chosen
// file that was not added (the choice then stays as it was). GUI thread.
class LoadSubtitleManagerDelegate {
public:
    virtual ~LoadSubtitleManagerDelegate() = default;
    virtual void loadSubTitleDidChange() {}
    // `path` failed its check; `reason` is the sentence saying why.
    virtual void loadSubTitleDidFail(const QString& path, const QString& reason) { (void)path, (void)reason; }
};
