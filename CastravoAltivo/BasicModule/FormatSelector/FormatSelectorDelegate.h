#pragma once

#include <cstdint>

struct tagEncodeParamEx;

// The caller of the format selector (the convert list, the download page). GUI thread; each call
// has an empty default.
class FormatSelectorDelegate {
public:
    virtual ~FormatSelectorDelegate() = default;
    // The user picked a format; the selector's formatID already holds it.
    virtual void formatSelectorDidSelectItem(int32_t) {}
    // The user edited the format's values and pressed OK: the format with the edited record, for
    // what the selector was opened for. A delegate without an answer of its own hears a pick.
    virtual void formatSelectorDidSelectItemWithParam(int32_t formatID, const tagEncodeParamEx& /*param*/)
    {
        formatSelectorDidSelectItem(formatID);
    }
    // Sent before the selector fades out.
    virtual void formatSelectorWillDismiss() {}
    virtual void formatSelectorDidClose() {}
};
