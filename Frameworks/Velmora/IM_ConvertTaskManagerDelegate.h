#pragma once

class IM_ConvertTask;
class IM_ConvertTaskManager;

// What a task manager tells its delegate, on the GUI thread. Each task message comes after the
// task's own delegates heard it. `mediaConvertMgrEndAllTasks` comes once each time a started queue
// has no task left (also after `cancel`).
class IM_ConvertTaskManagerDelegate {
public:
    virtual ~IM_ConvertTaskManagerDelegate() = default;

    virtual void mediaConvertMgrStartAllTasks(IM_ConvertTaskManager& /*manager*/) {}
    virtual void mediaConvertMgrStartTask(IM_ConvertTaskManager& /*manager*/, IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertMgrProgressTask(IM_ConvertTaskManager& /*manager*/, IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertMgrEndTask(IM_ConvertTaskManager& /*manager*/, IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertMgrCanceledTask(IM_ConvertTaskManager& /*manager*/, IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager& /*manager*/) {}
};
