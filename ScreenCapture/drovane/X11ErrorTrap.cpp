/*
 * Routes Xlib's process-wide error callbacks to the trap registered for the connection concerned.
 * A map from connection to trap, guarded by a mutex, ties the static handlers to the objects. The
 * handlers record what happened in atomics, which the connection's owner reads after its Xlib
 * calls.
 */
#include "drovane/X11ErrorTrap.h"

#include <map>
#include <mutex>

namespace {

struct Handlers {
    std::mutex mutex;
    std::map<Display*, X11ErrorTrap*> traps;
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousConnectionError = nullptr;
};

Handlers& handlers()
{
    static Handlers instance;
    return instance;
}

X11ErrorTrap* trapOf(Display* display)
{
    Handlers& all = handlers();
    std::lock_guard lock(all.mutex);
    const auto found = all.traps.find(display);
    return found == all.traps.end() ? nullptr : found->second;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : m_display(display)
{
    Handlers& all = handlers();
    {
        std::lock_guard lock(all.mutex);
        all.traps[display] = this;
    }
    // Xlib holds one handler of each kind for the whole process, so a second installation would
    // record our own handler as the previous one and make it call itself.
    static std::once_flag installed;
    std::call_once(installed, [&all] {
        all.previousError = XSetErrorHandler(&X11ErrorTrap::OnError);
        all.previousConnectionError = XSetIOErrorHandler(&X11ErrorTrap::OnConnectionError);
    });
    // Without this Xlib ends the process once the connection-error handler returns.
    XSetIOErrorExitHandler(display, &X11ErrorTrap::OnConnectionLost, this);
}

X11ErrorTrap::~X11ErrorTrap()
{
    Handlers& all = handlers();
    std::lock_guard lock(all.mutex);
    all.traps.erase(m_display);
}

int X11ErrorTrap::TakeError()
{
    return m_error.exchange(0);
}

int X11ErrorTrap::OnError(Display* display, XErrorEvent* event)
{
    if (X11ErrorTrap* trap = trapOf(display)) {
        int none = 0;
        // Stores into an empty slot, so the first error stays until TakeError clears it. A code of
        // 0 is kept as -1 because 0 means no error.
        trap->m_error.compare_exchange_strong(none, int(event->error_code) ? int(event->error_code) : -1);
        return 0;
    }
    const XErrorHandler previous = handlers().previousError;
    return previous ? previous(display, event) : 0;
}

int X11ErrorTrap::OnConnectionError(Display* display)
{
    if (X11ErrorTrap* trap = trapOf(display)) {
        trap->m_lost = true;
        return 0;
    }
    const XIOErrorHandler previous = handlers().previousConnectionError;
    return previous ? previous(display) : 0;
}

void X11ErrorTrap::OnConnectionLost(Display*, void* trap)
{
    static_cast<X11ErrorTrap*>(trap)->m_lost = true;
}
