#pragma once

#include <cstdint>

// The caller of the format selector (the convert list, the download page). GUI thread; each call
// has an empty default.
class FormatSelectorDelegate {
public:
    virtual ~FormatSelectorDelegate() = default;
    // The user picked a format; the selector's formatID already holds it.
    virtual void formatSelectorDidSelectItem(int32_t) {}
    // Sent before the selector fades out.
    virtual void formatSelectorWillDismiss() {}
    virtual void formatSelectorDidClose() {}
};
