#pragma once

#include <cstdint>

// The listener of the format list view (the format selector). GUI thread; each call has an empty
// default.
class FormatSelectViewCtrlDelegate {
public:
    virtual ~FormatSelectViewCtrlDelegate() = default;
    // The user clicked a format that passed the codec checks.
    virtual void selectedSubCategoryID(int32_t) {}
    virtual void editSubCategoryItemID(int32_t, bool /*isAudio*/) {}
    virtual void deleteCustomSubItemID(int32_t /*removed*/, int32_t /*defaultID*/) {}
};
