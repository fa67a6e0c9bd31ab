#pragma once

class EditBackgroundView;
class QEvent;

// Told when the pointer enters or leaves an EditBackgroundView that responds to the mouse. Both
// optional. GUI thread; the view does not own its delegate.
class EditBackgroundViewDelegate {
public:
    virtual ~EditBackgroundViewDelegate() = default;
    virtual void viewMouseEntered(EditBackgroundView* view, QEvent* event) { (void)view, (void)event; }
    virtual void viewMouseExited(EditBackgroundView* view, QEvent* event) { (void)view, (void)event; }
};
