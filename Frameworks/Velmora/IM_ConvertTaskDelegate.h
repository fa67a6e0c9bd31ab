#pragma once

class IM_ConvertTask;

// What a conversion task tells the objects registered with `IM_ConvertTask::addDelegate`. Every
// message is optional: the default bodies do nothing. Every message arrives on the GUI thread, one
// at a time. Start comes before progress; at the end `state()` is final (and on 7 the output is
// complete); a cancelled task sends end (state 5) and then cancelled.
class IM_ConvertTaskDelegate {
public:
    virtual ~IM_ConvertTaskDelegate() = default;

    virtual void mediaConvertStartTask(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertProgressTask(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertWillPauseTask(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertFinishOneFile(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertWillExportChapters(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertWillExportToiTunes(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertEndTask(IM_ConvertTask& /*task*/) {}
    virtual void mediaConvertCanceledTask(IM_ConvertTask& /*task*/) {}
};
