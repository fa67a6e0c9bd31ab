#pragma once

class IM_ConvertTask;

// What a conversion task tells the objects registered with `IM_ConvertTask::addDelegate`. Every
// message is optional: the default bodies do nothing. The engine calls them on its own threads
// (any thread, one task's messages never at the same time); a delegate that touches the interface
// moves to the GUI thread itself. Start comes before progress; at the end `state()` is final.
class IM_ConvertTaskDelegate {
public:
    virtual ~IM_ConvertTaskDelegate() = default;

    virtual void mediaConvertStartTask(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertProgressTask(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertWillPauseTask(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertWillExportToiTunes(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertEndTask(IM_ConvertTask& /*task*/) {}
};
