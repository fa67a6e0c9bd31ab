#pragma once

class QWidget;

// A module page the main window shows in its body. Made once, on first need, through the page
// registry, and kept for the life of the window. GUI thread.
class IModulePage {
public:
    virtual ~IModulePage() = default;
    // The page's view, owned by the page; the window shows it in its body and gives it back when it
    // goes.
    virtual QWidget* view() = 0;
    // Sent each time the page is shown (pages that load queued work do it here).
    virtual void startShowView() {}
    // Whether a task of the page is still waiting, running or paused.
    virtual bool isHasTask() const { return false; }
    // Whether the page records the screen right now.
    virtual bool isRecording() const { return false; }
};
