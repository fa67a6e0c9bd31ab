#pragma once

class PlaySliderBar;

// Receiver of a play slider's messages, on the GUI thread. Every message is optional.
class PlaySliderBarDelegate {
public:
    virtual ~PlaySliderBarDelegate() = default;
    virtual void playSliderBarDidMouseDown(PlaySliderBar* slider) { (void)slider; }
    virtual void playSliderBarDidStartDragging(PlaySliderBar* slider) { (void)slider; }
    virtual void playSliderBarDidStopDragging(PlaySliderBar* slider) { (void)slider; }
    virtual void playSliderBarDidChangeValue(PlaySliderBar* slider, float value)
    {
        (void)slider;
        (void)value;
    }
};
