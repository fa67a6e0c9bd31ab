#pragma once

#include "ComSupport/tagRECT.h"

#include <cstdint>
#include <memory>
#include <thread>

class ScreenSessionSink;

// Grabs one display of the X server named by $DISPLAY on a thread of its own: the display list is
// XRandR's active monitors, each picture an MIT-SHM grab of the root window over the cropped
// display (the cursor is never part of it), taken on absolute deadlines one frame duration apart.
// A sink that holds a grab back past later deadlines makes those slots be skipped, never queued.
//
// Every X call happens on the session's thread, so a server that never answers cannot block the
// caller: Stop waits a bounded time and then cuts the thread loose, after which it only touches
// state of its own and reaches the sink no more.
//
// Threads: Start and Stop on the owner's thread; the sink is called on the session's thread.
class X11ScreenSession {
public:
    struct Settings {
        int displayIndex = 0;
        tagRECT crop{};               // within the display, right and bottom inclusive; all zero: whole
        int64_t frameDurationNum = 1; // seconds = num / den
        int64_t frameDurationDen = 60;
    };

    // How long Stop waits for the thread before cutting it loose.
    static constexpr int kStopWaitMs = 3000;

    X11ScreenSession(const Settings& settings, ScreenSessionSink* sink);
    // Stops.
    ~X11ScreenSession();
    X11ScreenSession(const X11ScreenSession&) = delete;
    X11ScreenSession& operator=(const X11ScreenSession&) = delete;

    // Starts the thread; false when it cannot be created (nothing is reported then).
    bool Start();
    // Ends the session; once it returns the sink is not called again. A second call does nothing.
    void Stop();

    struct Shared;

private:
    Settings m_settings;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
