#pragma once

#include <cstdint>

// Result codes of a device task (`IAsyncTask::result`).
enum AsyncTaskResult : int64_t {
    AsyncTaskResultNone = 0, // ended without a result (failed to start, device gone)
    AsyncTaskResultSucceeded = 1,
    AsyncTaskResultFailed = 2,
    AsyncTaskResultWriteFailed = 3, // the device refused or lost the write
    AsyncTaskResultCancelled = 4,
    AsyncTaskResultPending = 5, // handed over, finished later by a commit
};

// One piece of device work (a load, a copy, a write, a commit) running on the device layer's own
// threads. Shared through std::shared_ptr; any thread.
class IAsyncTask {
public:
    virtual ~IAsyncTask() = default;

    // Blocks until the task has ended, successfully or not. Every device task ends: each tool
    // call under it has a time-out.
    virtual void waitDone() = 0;
    virtual bool isDone() const = 0;
    // An AsyncTaskResult; meaningful once done.
    virtual int64_t result() const = 0;
};

// Told how a device task progresses. Called on the task's thread; implementations must be safe to
// call from there. A task does not own its delegate: the delegate stays alive until the task has
// ended. `asyncTaskFinished` comes exactly once, after the last progress and before `waitDone`
// returns.
class IAsyncTaskDelegate {
public:
    virtual ~IAsyncTaskDelegate() = default;

    // `progress` in percent, 0 to 100.
    virtual void asyncTaskProgressChanged(IAsyncTask* task, int32_t progress) = 0;
    virtual void asyncTaskFinished(IAsyncTask* task) = 0;
};
