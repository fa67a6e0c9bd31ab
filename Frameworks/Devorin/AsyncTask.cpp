/*
 * Runs device work on a private thread pool and carries its result to a delegate and to waiting
 * threads. Ending a task has two steps: the result is stored and the delegate called first, and
 * only then is the task marked done and its waiters woken.
 */
#include "Devorin/AsyncTask.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>

namespace {

// Device work blocks on tools and transfers: a pool of its own keeps it off Qt's global pool.
QThreadPool& devicePool()
{
    // Never deleted: a QThreadPool's destructor waits for its threads, which would hold up exit
    // behind a blocked tool. With eight tasks running, further ones queue.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

} // namespace

AsyncTask::AsyncTask(IAsyncTaskDelegate* delegate) : m_delegate(delegate) {}

std::shared_ptr<AsyncTask> AsyncTask::start(Work work, IAsyncTaskDelegate* delegate)
{
    auto task = std::make_shared<AsyncTask>(delegate);
    // The captured pointer keeps the task alive until it has finished, even if the caller drops
    // the returned one.
    devicePool().start([task, work = std::move(work)] {
        int64_t result = AsyncTaskResultNone;
        try {
            result = work(*task);
        } catch (...) {
            // An exception must not leave the pool thread, and waiters still need an end.
            result = AsyncTaskResultFailed;
        }
        task->finish(result);
    });
    return task;
}

std::shared_ptr<AsyncTask> AsyncTask::finished(int64_t result, IAsyncTaskDelegate* delegate)
{
    auto task = std::make_shared<AsyncTask>(delegate);
    task->finish(result);
    return task;
}

void AsyncTask::waitDone()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_isDone; });
}

bool AsyncTask::isDone() const
{
    std::lock_guard lock(m_mutex);
    return m_isDone;
}

int64_t AsyncTask::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}

void AsyncTask::reportProgress(int32_t progress)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finishing) {
            return;
        }
    }
    if (m_delegate) {
        m_delegate->asyncTaskProgressChanged(this, std::clamp(progress, 0, 100));
    }
}

// `m_finishing` lets the first caller alone through. The delegate is called without the lock, so
// it may read `result()`, but `waitDone()` from inside that call would never return.
void AsyncTask::finish(int64_t result)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_finishing) {
            return;
        }
        m_finishing = true;
        m_result = result;
    }
    if (m_delegate) {
        m_delegate->asyncTaskFinished(this);
    }
    {
        std::lock_guard lock(m_mutex);
        m_isDone = true;
    }
    m_done.notify_all();
}
