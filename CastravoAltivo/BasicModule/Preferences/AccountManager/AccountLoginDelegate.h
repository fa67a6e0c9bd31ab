#pragma once

class AccountLogin;

// Told when a login check ends, on the worker thread that ran it; never after a cancel that came
// before the engine answered. The receiver moves to the GUI thread itself.
class AccountLoginDelegate {
public:
    virtual ~AccountLoginDelegate() = default;
    virtual void accountLoginDidFinishWithSuccess(AccountLogin* login, bool success) = 0;
};
