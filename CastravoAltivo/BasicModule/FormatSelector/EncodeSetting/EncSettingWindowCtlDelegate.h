#pragma once

// Asked by the encoder settings window before "Create"/"Save" closes it. GUI thread, during the
// window's modal run.
class EncSettingWindowCtlDelegate {
public:
    virtual ~EncSettingWindowCtlDelegate() = default;
    // Sets `*shouldContinue` to true when the window may close and store the format.
    virtual void willDoneIfContinue(bool* shouldContinue) = 0;
};
