#pragma once

#include <QMutex>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class IM_ConvertTaskDelegate;
class IM_MediaItem;

// The state of a conversion task. 1 to 4 are the engine's active states (1 and 4 paused, 2 and 3
// converting); 5, 6 and 7 are final.
enum ConvertTaskState : int32_t {
    ConvertTaskStateNotStarted = 0,
    ConvertTaskStateConverting = 3,
    ConvertTaskStateCancelled = 5,
    ConvertTaskStateFailed = 6,
    ConvertTaskStateSucceeded = 7,
};

// One conversion of a media item into an output file. Tasks are shared through std::shared_ptr;
// the queue that runs a task owns it. The getters may be called from any thread.
class IM_ConvertTask {
public:
    IM_ConvertTask() = default;
    virtual ~IM_ConvertTask();
    IM_ConvertTask(const IM_ConvertTask&) = delete;
    IM_ConvertTask& operator=(const IM_ConvertTask&) = delete;

    virtual ConvertTaskState state() const = 0;
    // 0 to 100.
    virtual int32_t progressPercent() const = 0;
    // Whole seconds left, current in progress messages.
    virtual uint64_t tmRemain() const = 0;
    // Full path of the output; complete there once the task has succeeded.
    virtual QString outputFile() const = 0;
    virtual std::shared_ptr<IM_MediaItem> mediaItem() const = 0;

    // Delegates are not owned. A delegate is added once however often it is given, and must stay
    // alive until it has removed itself (which it may do from inside one of its messages).
    void addDelegate(IM_ConvertTaskDelegate* delegate);
    void removeDelegate(IM_ConvertTaskDelegate* delegate);
    // A copy of the list, in the order of registration, for the engine to call outside the lock.
    std::vector<IM_ConvertTaskDelegate*> delegates() const;

private:
    mutable QMutex m_mutex;
    std::vector<IM_ConvertTaskDelegate*> m_delegates;
};
