#pragma once

// Told when the pointer is over an MTImageView or leaves it; both optional. GUI thread; the view
// does not own its delegate.
class MTImageViewDelegate {
public:
    virtual ~MTImageViewDelegate() = default;
    virtual void mtImageViewMouseEntered() {}
    virtual void mtImageViewMouseExited() {}
};
