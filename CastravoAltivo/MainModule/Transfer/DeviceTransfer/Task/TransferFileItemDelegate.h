#pragma once

#include <cstdint>

class TransferFileItem;

// Told how one file's transfer goes. Every message is optional. Called on the transfer task's
// worker thread, or on the device layer's thread for write progress; never under the item's lock.
// Listeners are not owned: an item keeps them as weak references.
class TransferFileItemDelegate {
public:
    virtual ~TransferFileItemDelegate() = default;

    // `progress` in percent: 0 to 50 while converting, then up to 100 while writing (0 to 100
    // without a conversion).
    virtual void transferItemProgress(TransferFileItem& /*item*/, int32_t /*progress*/) {}
    // The item ended; its `itemStatus` says how. Sent once per item.
    virtual void transferItemFinished(TransferFileItem& /*item*/) {}
};
