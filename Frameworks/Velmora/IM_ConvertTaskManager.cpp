/*
 * Runs a queue of conversion tasks with a limited number launched at once, and passes their
 * messages on to one manager delegate. Starting arms tasks, and pump() launches armed ones into
 * free slots. The relay brings each end or cancellation back, which frees the slot, pumps again
 * and lets checkIdle() announce the end of the run. m_armed and m_launched hold plain pointers to
 * tasks that m_tasks keeps alive. Nothing here is locked, so calls belong on the GUI thread, where
 * the task messages arrive.
 */
#include "Velmora/IM_ConvertTaskManager.h"

#include "Platform/MainQueue.h"
#include "Velmora/ConvertOutputClaims.h"
#include "Velmora/ConvertThreadSplit.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/IM_ConvertTaskManagerDelegate.h"

#include <algorithm>

// Registered as a delegate of each task after the task's own delegates, so the manager hears
// every message after them.
class IM_ConvertTaskManager::Relay : public IM_ConvertTaskDelegate {
public:
    // A task's delegate snapshot can keep the relay alive longer than the manager, so each message
    // tests this pointer first.
    IM_ConvertTaskManager* manager = nullptr; // cleared when the manager goes

    void mediaConvertStartTask(IM_ConvertTask& task) override
    {
        if (manager) {
            manager->taskStarted(task);
        }
    }
    void mediaConvertProgressTask(IM_ConvertTask& task) override
    {
        if (manager) {
            manager->taskProgressed(task);
        }
    }
    void mediaConvertEndTask(IM_ConvertTask& task) override
    {
        if (manager) {
            manager->taskEnded(task);
        }
    }
    void mediaConvertCanceledTask(IM_ConvertTask& task) override
    {
        if (manager) {
            manager->taskCanceled(task);
        }
    }
};

std::shared_ptr<IM_ConvertTaskManager>
IM_ConvertTaskManager::create(std::weak_ptr<IM_ConvertTaskManagerDelegate> delegate)
{
    // A shared pointer has to own the manager, because start() uses weak_from_this() for its
    // deferred message.
    return std::shared_ptr<IM_ConvertTaskManager>(new IM_ConvertTaskManager(std::move(delegate)));
}

IM_ConvertTaskManager::IM_ConvertTaskManager(std::weak_ptr<IM_ConvertTaskManagerDelegate> delegate)
    : m_delegate(std::move(delegate)), m_relay(std::make_shared<Relay>())
{
    m_relay->manager = this;
}

IM_ConvertTaskManager::~IM_ConvertTaskManager()
{
    // Cleared first, so a relay still held elsewhere cannot call into a manager being destroyed.
    // The tasks are detached here but not cancelled.
    m_relay->manager = nullptr;
    for (const auto& task : m_tasks) {
        task->removeDelegate(m_relay.get());
        ConvertOutputClaims::unqueue(task.get());
    }
}

void IM_ConvertTaskManager::setMaxNumOfConvTasks(int32_t count)
{
    // 0 becomes 1 and 20 becomes 8. A higher limit launches waiting armed tasks at once; a lower
    // one stops nothing already launched.
    m_limit = std::clamp(count, 1, 8);
    pump();
}

// Adding only queues the task and claims its output path; it is not launched until a start call
// arms it. Null and duplicate tasks are ignored.
void IM_ConvertTaskManager::addTask(const std::shared_ptr<IM_ConvertTask>& task)
{
    if (!task || std::find(m_tasks.begin(), m_tasks.end(), task) != m_tasks.end()) {
        return;
    }
    task->addDelegate(m_relay);
    ConvertOutputClaims::queue(task.get(), task->outputFile());
    m_tasks.push_back(task);
}

bool IM_ConvertTaskManager::removeTask(const std::shared_ptr<IM_ConvertTask>& task)
{
    const auto found = std::find(m_tasks.begin(), m_tasks.end(), task);
    if (found == m_tasks.end() || task->isActive() || task->isPaused()) {
        return false;
    }
    task->removeDelegate(m_relay.get());
    ConvertOutputClaims::unqueue(task.get());
    // The plain pointers go before the owning entry, so neither list is left pointing at a task
    // the queue has dropped.
    std::erase(m_armed, task.get());
    std::erase(m_launched, task.get());
    m_tasks.erase(found);
    pump();
    // An armed task that was never launched can be removed, and if it was the last one this ends
    // the run.
    checkIdle();
    return true;
}

void IM_ConvertTaskManager::clear()
{
    const auto tasks = m_tasks;
    m_tasks.clear();
    m_armed.clear();
    m_launched.clear();
    // The relay is detached before the cancel, so the later end and cancelled messages of these
    // tasks do not reach the manager; its delegate hears at most the end of the run.
    for (const auto& task : tasks) {
        task->removeDelegate(m_relay.get());
        ConvertOutputClaims::unqueue(task.get());
        task->cancel();
    }
    checkIdle();
}

bool IM_ConvertTaskManager::isArmed(const IM_ConvertTask* task) const
{
    return std::find(m_armed.begin(), m_armed.end(), task) != m_armed.end();
}

void IM_ConvertTaskManager::start()
{
    for (const auto& task : m_tasks) {
        const ConvertTaskState state = task->state();
        if (state == ConvertTaskStateNotStarted || task->isPaused()) {
            if (!isArmed(task.get())) {
                m_armed.push_back(task.get());
            }
            if (task->isPaused()) {
                task->resume();
            }
        }
    }
    pump();
    if (m_armed.empty() && !m_busy) {
        // A start that finds nothing to run still ends, as a message of its own.
        std::weak_ptr<IM_ConvertTaskManager> weak = weak_from_this();
        MainQueue::async([weak] {
            const auto manager = weak.lock();
            // A run begun before this message is delivered sends its own end, so this one is
            // dropped.
            if (!manager || manager->m_busy) {
                return;
            }
            if (auto delegate = manager->m_delegate.lock()) {
                delegate->mediaConvertMgrEndAllTasks(*manager);
            }
        });
    }
}

void IM_ConvertTaskManager::startWithSingleTask(const std::shared_ptr<IM_ConvertTask>& task)
{
    if (std::find(m_tasks.begin(), m_tasks.end(), task) == m_tasks.end()) {
        return;
    }
    if ((task->state() == ConvertTaskStateNotStarted || task->isPaused()) && !isArmed(task.get())) {
        m_armed.push_back(task.get());
    }
    if (task->isPaused()) {
        task->resume();
    }
    pump();
    checkIdle();
}

void IM_ConvertTaskManager::cancel()
{
    // Every armed task reports end and cancelled; the queue settles after the last of them.
    const auto tasks = m_tasks;
    for (const auto& task : tasks) {
        if (!task->isStop()) {
            task->cancel();
        }
    }
    checkIdle();
}

void IM_ConvertTaskManager::syncCancel()
{
    const auto tasks = m_tasks;
    for (const auto& task : tasks) {
        if (!task->isStop()) {
            task->syncCancel();
        }
    }
    checkIdle();
}

// The m_launched test stops a second start while a launched task still reports that it has not
// started.
bool IM_ConvertTaskManager::isReadyToLaunch(const IM_ConvertTask* task) const
{
    return isArmed(task) && task->state() == ConvertTaskStateNotStarted &&
           std::find(m_launched.begin(), m_launched.end(), task) == m_launched.end();
}

void IM_ConvertTaskManager::pump()
{
    // Taken once, so every task this call starts gets the same share of the cores.
    ConvertQueueLoad load{m_limit, 0, int32_t(m_launched.size()), ConvertThreadSplit::busyThreads()};
    // Counts the ready tasks before any is launched. With a limit of 3, one launched and four
    // ready, this pass starts two, and both get the same load: one launched, four queued.
    load.queued = int32_t(std::count_if(m_tasks.begin(), m_tasks.end(),
                                        [this](const auto& task) { return isReadyToLaunch(task.get()); }));
    // Launched tasks that have not ended hold a slot, paused ones included.
    for (const auto& task : m_tasks) {
        // The comparison is >= because the limit may have been lowered below the number already
        // launched.
        if (int32_t(m_launched.size()) >= m_limit) {
            break;
        }
        if (isReadyToLaunch(task.get())) {
            if (!m_busy) {
                // Set before the delegate is called, so a nested pump() does not announce the run
                // twice.
                m_busy = true;
                if (auto delegate = m_delegate.lock()) {
                    delegate->mediaConvertMgrStartAllTasks(*this);
                }
            }
            // The slot is taken before start(), so anything that re-enters the queue from there
            // already counts this task.
            m_launched.push_back(task.get());
            task->setQueueLoad(load);
            task->start();
        }
    }
}

void IM_ConvertTaskManager::checkIdle()
{
    // Armed tasks never launched (paused while queued) count as work left.
    if (!m_armed.empty()) {
        return;
    }
    if (!m_busy) {
        return;
    }
    // Cleared before the message, so the delegate may begin a new run from inside it and that run
    // gets its own start and end.
    m_busy = false;
    if (auto delegate = m_delegate.lock()) {
        delegate->mediaConvertMgrEndAllTasks(*this);
    }
}

void IM_ConvertTaskManager::taskStarted(IM_ConvertTask& task)
{
    if (auto delegate = m_delegate.lock()) {
        delegate->mediaConvertMgrStartTask(*this, task);
    }
}

void IM_ConvertTaskManager::taskProgressed(IM_ConvertTask& task)
{
    // A task resumed while still queued may take a free slot now.
    if (task.state() == ConvertTaskStateNotStarted && isArmed(&task)) {
        pump();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->mediaConvertMgrProgressTask(*this, task);
    }
}

void IM_ConvertTaskManager::taskEnded(IM_ConvertTask& task)
{
    // The task leaves both lists before the delegate hears of its end, so a call back into the
    // queue already finds the slot free.
    std::erase(m_armed, &task);
    std::erase(m_launched, &task);
    if (auto delegate = m_delegate.lock()) {
        delegate->mediaConvertMgrEndTask(*this, task);
    }
    if (task.state() != ConvertTaskStateCancelled) { // a cancel settles after its cancelled message
        pump();
        checkIdle();
    }
}

void IM_ConvertTaskManager::taskCanceled(IM_ConvertTask& task)
{
    if (auto delegate = m_delegate.lock()) {
        delegate->mediaConvertMgrCanceledTask(*this, task);
    }
    // With a limit of 1, the next armed task starts only here, after the delegate has heard both
    // messages of the cancelled one.
    pump();
    checkIdle();
}
