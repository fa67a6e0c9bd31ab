#pragma once

#include <QList>
#include <QMutex>

#include <memory>

class TransferMediaTask;

// The queue of transfer runs of one transfer list: one task at a time, in the order added.
// Finished tasks stay listed until `stopAllItem`. GUI thread; a task's completion (on its
// worker) only queues `runNextTask` to the GUI thread. Made with std::make_shared.
class TransferTaskManager : public std::enable_shared_from_this<TransferTaskManager> {
public:
    void addItem(const std::shared_ptr<TransferMediaTask>& task);
    // Starts the task when it is listed and every other task has finished.
    void startTask(const std::shared_ptr<TransferMediaTask>& task);
    bool isCanStartTask(const std::shared_ptr<TransferMediaTask>& task) const;
    std::shared_ptr<TransferMediaTask> nextTransferTask() const;
    void runNextTask();
    // Stops every task and empties the list (the device went away).
    void stopAllItem();
    QList<std::shared_ptr<TransferMediaTask>> tasks() const;

private:
    mutable QMutex m_mutex;
    QList<std::shared_ptr<TransferMediaTask>> m_transferTaskArray;
};
