#pragma once

class PlayerBackgroundView;
class QMouseEvent;

// What the preview's output view tells its owner. Every method is optional: the key and mouse
// messages answer true when the delegate took them, and a key nobody took goes on to the parent
// widget. GUI thread, from the view's event handling.
class PlayerBackgroundViewDelegate {
public:
    virtual ~PlayerBackgroundViewDelegate() = default;

    // Full screen was entered or left (the view's flag already says which).
    virtual void playerFullScreenChange() {}
    // The pointer moved while in full screen.
    virtual void showFullScreenControllerView() {}
    virtual void backgroundViewEnterFullScreenMode() {}
    virtual void backgroundViewExitFullScreenMode() {}
    // Asked before leaving full screen: true when playback was paused for it, so that
    // backgroundViewToResumePlayerAfterExitFullScreenMode follows once it has left.
    virtual bool backgroundViewWillExitFullScreenToPausePlayer() { return false; }
    virtual void backgroundViewToResumePlayerAfterExitFullScreenMode() {}

    // Keys: space, left arrow, right arrow, Escape.
    virtual bool play() { return false; }
    virtual bool back() { return false; }
    virtual bool next() { return false; }
    virtual bool exitscreen() { return false; }

    virtual void backgroundViewMouseDownClick(QMouseEvent* event) { (void)event; }
    virtual void backgroundViewMouseDragged(QMouseEvent* event) { (void)event; }
    virtual void backgroundViewMouseUp(QMouseEvent* event) { (void)event; }
};
