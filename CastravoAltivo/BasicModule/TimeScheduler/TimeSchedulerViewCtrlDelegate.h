#pragma once

class TimeSchedulerViewCtrl;

// Told when the after-tasks choice changed; pages restyle their scheduler buttons here. GUI thread.
class TimeSchedulerViewCtrlDelegate {
public:
    virtual ~TimeSchedulerViewCtrlDelegate() = default;
    virtual void timeSchedulerValueDidChange(TimeSchedulerViewCtrl* ctrl) = 0;
};
