#pragma once

class ShowTipMessage;

// Told when the shared tip bubble closes after it was shown. GUI thread; the tip does not own its
// delegate.
class ShowTipMessageDelegate {
public:
    virtual ~ShowTipMessageDelegate() = default;

    virtual void tipClose(ShowTipMessage* tip) = 0;
};
