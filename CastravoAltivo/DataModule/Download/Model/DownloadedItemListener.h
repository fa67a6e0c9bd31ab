#pragma once

#include <cstdint>

class DownloadedItem;

// Told of a record's state and progress changes (DownloadNode is the listener the lists
// register). Both messages are optional. They come on whatever thread the record's task reports
// on, never with the record's lock held, so a listener may unregister itself from inside one.
class DownloadedItemListener {
public:
    virtual ~DownloadedItemListener() = default;

    virtual void taskDidChangeState(DownloadedItem& /*item*/) {}
    virtual void taskDidChangeProgress(DownloadedItem& /*item*/, int32_t /*percent*/) {}
};
