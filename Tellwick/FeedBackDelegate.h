#pragma once

#include "TellwickExport.h"

class FeedBack;

// Hears how a feedback send ended. Called on the GUI thread, once per finished send that was not
// cancelled before its send step (a settings failure reports even after a cancel). Not owned.
class TELLWICK_EXPORT FeedBackDelegate {
public:
    virtual ~FeedBackDelegate();
    virtual void feedbackDidSendSuccess(FeedBack* feedback);
    // `code`: FeedBackError (10001 to 10005), else the SMTP error number of the last attempt
    // (0 when the send failed without one).
    virtual void feedbackDidSendFailed(FeedBack* feedback, long code);
};
