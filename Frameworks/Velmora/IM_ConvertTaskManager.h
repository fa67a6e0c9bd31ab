#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class IM_ConvertTask;
class IM_ConvertTaskDelegate;
class IM_ConvertTaskManagerDelegate;

// A queue of conversion tasks run in insertion order, at most `maxNumOfConvTasks` at once (paused
// tasks keep their slot). GUI thread only. The delegate is not owned.
class IM_ConvertTaskManager : public std::enable_shared_from_this<IM_ConvertTaskManager> {
public:
    static std::shared_ptr<IM_ConvertTaskManager> create(std::weak_ptr<IM_ConvertTaskManagerDelegate> delegate);
    ~IM_ConvertTaskManager();
    IM_ConvertTaskManager(const IM_ConvertTaskManager&) = delete;
    IM_ConvertTaskManager& operator=(const IM_ConvertTaskManager&) = delete;

    // Clamped to 1..8.
    void setMaxNumOfConvTasks(int32_t count);
    int32_t maxNumOfConvTasks() const { return m_limit; }

    void addTask(const std::shared_ptr<IM_ConvertTask>& task);
    // Refused (false) for a running or paused task.
    bool removeTask(const std::shared_ptr<IM_ConvertTask>& task);
    // Cancels running tasks and drops every task.
    void clear();
    std::vector<std::shared_ptr<IM_ConvertTask>> tasks() const { return m_tasks; }

    // Runs every queued task and resumes paused ones.
    void start();
    // Runs one queued task of this manager.
    void startWithSingleTask(const std::shared_ptr<IM_ConvertTask>& task);
    void cancel();
    void syncCancel();

private:
    class Relay;
    explicit IM_ConvertTaskManager(std::weak_ptr<IM_ConvertTaskManagerDelegate> delegate);

    bool isArmed(const IM_ConvertTask* task) const;
    bool isReadyToLaunch(const IM_ConvertTask* task) const;
    void pump();
    void checkIdle();
    void taskStarted(IM_ConvertTask& task);
    void taskProgressed(IM_ConvertTask& task);
    void taskEnded(IM_ConvertTask& task);
    void taskCanceled(IM_ConvertTask& task);

    std::weak_ptr<IM_ConvertTaskManagerDelegate> m_delegate;
    std::shared_ptr<Relay> m_relay;
    std::vector<std::shared_ptr<IM_ConvertTask>> m_tasks;
    std::vector<const IM_ConvertTask*> m_armed; // started by this manager, not yet ended
    std::vector<const IM_ConvertTask*> m_launched;
    int32_t m_limit = 1;
    bool m_busy = false;
};
