#pragma once

#include <cstdint>

// The codes the downloading list's hover bar sends to the row it sits in.
enum DownloadingActionType : int32_t {
    DownloadingActionDelete = 1,
    DownloadingActionPause = 2,
    DownloadingActionRetry = 3,
    DownloadingActionResume = 4,
    DownloadingActionStop = 5,
};

// Told which button of the hover bar was pressed. GUI thread.
class DownloadingActionDelegate {
public:
    virtual ~DownloadingActionDelegate() = default;
    virtual void downloadingActionChangedWithType(int32_t type) = 0;
};
