#pragma once

#include <cstdint>

// Carries out the after-tasks action the count-down ended with (2 shut down, 3 sleep, 4 quit).
// GUI thread.
class TimingAlertWndDelegate {
public:
    virtual ~TimingAlertWndDelegate() = default;
    virtual void excuteTaskRightNowByCode(int32_t code) = 0;
};
