#pragma once

#include "Devorin/IAsyncTask.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The device layer's task: one function run on the layer's thread pool. The function reports
// progress through the task and answers the result. Shared through std::shared_ptr; any thread.
class AsyncTask : public IAsyncTask, public std::enable_shared_from_this<AsyncTask> {
public:
    using Work = std::function<int64_t(AsyncTask& task)>;

    // A task running `work`, started at once; `delegate` (not owned) hears progress and the end.
    static std::shared_ptr<AsyncTask> start(Work work, IAsyncTaskDelegate* delegate = nullptr);
    // A task already ended with `result` (the delegate hears it at once, on this thread).
    static std::shared_ptr<AsyncTask> finished(int64_t result, IAsyncTaskDelegate* delegate = nullptr);

    explicit AsyncTask(IAsyncTaskDelegate* delegate);

    void waitDone() override;
    bool isDone() const override;
    int64_t result() const override;

    // From the work: percent 0 to 100.
    void reportProgress(int32_t progress);
    // Ends the task (once; later calls do nothing).
    void finish(int64_t result);

private:
    IAsyncTaskDelegate* m_delegate;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_isDone = false;
    bool m_finishing = false;
    int64_t m_result = AsyncTaskResultNone;
};
