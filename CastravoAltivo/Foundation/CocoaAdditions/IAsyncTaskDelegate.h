#pragma once

#include <QVariant>

#include <cstdint>

// A copy task of the device layer (opaque here).
class IAsyncTask {
public:
    virtual ~IAsyncTask() = default;
};

// Told how a device copy task progresses. Called on the task's own thread; implementations must
// be safe to call from there. The task does not own its delegate.
class IAsyncTaskDelegate {
public:
    virtual ~IAsyncTaskDelegate() = default;

    // `progress` in percent, 0 to 100.
    virtual void asyncTaskProgressChanged(IAsyncTask* task, int32_t progress) = 0;
    virtual void asyncTaskFinished(IAsyncTask* task, const QVariant& result) = 0;
};
