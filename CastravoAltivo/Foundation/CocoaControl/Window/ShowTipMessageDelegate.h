#pragma once

class ShowTipMessage;

// Told when the shared tip bubble closes after it was shown. GUI thread; the tip does not own its
// delegate and holds it weakly: a delegate that goes away first is forgotten by the tip.
class ShowTipMessageDelegate {
public:
    virtual ~ShowTipMessageDelegate();

    virtual void tipClose(ShowTipMessage* tip) = 0;
};
