#pragma once

#include <X11/Xlib.h>

#include <atomic>

// Catches the protocol errors and the loss of one X connection instead of letting Xlib's default
// handlers end the process (a grab outside the root window after a mode change, an attach the
// server refuses, a server that goes away). Errors of connections that have no trap go on to the
// handlers installed before ours.
//
// Threads: the connection's own thread creates, reads and destroys its trap; the handlers run on
// that thread inside its Xlib calls.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // The error code of the first failed request since the previous call; 0 when none failed.
    int TakeError();
    // True once the connection broke; every later call on it does nothing.
    bool ConnectionLost() const { return m_lost.load(); }

private:
    static int OnError(Display* display, XErrorEvent* event);
    static int OnConnectionError(Display* display);
    static void OnConnectionLost(Display* display, void* trap);

    Display* m_display;
    std::atomic<int> m_error{0};
    std::atomic<bool> m_lost{false};
};
