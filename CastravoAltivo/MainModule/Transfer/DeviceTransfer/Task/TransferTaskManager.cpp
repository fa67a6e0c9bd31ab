/*
 * Keeps the list of transfer runs and starts them one after another. addItem lists a task and
 * hooks its completion, which posts runNextTask to the main queue; startTask starts a listed task
 * at once if the others have finished, and otherwise leaves it for runNextTask to pick up. A task
 * must be added before it is started, because startTask ignores one that is not listed.
 */
#include "MainModule/Transfer/DeviceTransfer/Task/TransferTaskManager.h"

#include "MainModule/Transfer/DeviceTransfer/Task/TransferMediaTask.h"

#include "Platform/MainQueue.h"

#include <QMutexLocker>

void TransferTaskManager::addItem(const std::shared_ptr<TransferMediaTask>& task)
{
    if (!task) {
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_transferTaskArray.append(task);
    }
    // The weak pointer lets the manager go while a run is still reporting; the late completion
    // then does nothing.
    task->setConverterCompleted([weak = weak_from_this()](TransferMediaTask&) {
        MainQueue::async([weak] {
            if (const auto manager = weak.lock()) {
                manager->runNextTask();
            }
        });
    });
}

QList<std::shared_ptr<TransferMediaTask>> TransferTaskManager::tasks() const
{
    QMutexLocker lock(&m_mutex);
    return m_transferTaskArray;
}

void TransferTaskManager::startTask(const std::shared_ptr<TransferMediaTask>& task)
{
    if (!task || !tasks().contains(task) || !isCanStartTask(task)) {
        return;
    }
    task->start();
}

bool TransferTaskManager::isCanStartTask(const std::shared_ptr<TransferMediaTask>& task) const
{
    for (const auto& other : tasks()) {
        if (other != task && other->state() < TransferTaskFinished) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<TransferMediaTask> TransferTaskManager::nextTransferTask() const
{
    for (const auto& task : tasks()) {
        if (task->state() < TransferTaskRunning) {
            return task;
        }
    }
    return nullptr;
}

void TransferTaskManager::runNextTask()
{
    if (const auto next = nextTransferTask()) {
        // Marked running before the start, so nextTransferTask stops offering this task.
        next->setState(TransferTaskRunning);
        next->start();
    }
}

void TransferTaskManager::stopAllItem()
{
    const auto all = tasks();
    for (const auto& task : all) {
        task->stop();
    }
    QMutexLocker lock(&m_mutex);
    m_transferTaskArray.clear();
}
