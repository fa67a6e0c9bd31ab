#pragma once

#include <functional>

// Work handed to the GUI thread (the thread of the QCoreApplication).
class MainQueue {
public:
    // Queues `fn` to run on the GUI thread's event loop, also when called from the GUI thread.
    static void async(std::function<void()> fn);

    // Runs `fn` on the GUI thread and returns when it has run. From the GUI thread it runs at once.
    // The caller must not hold a lock the GUI thread may wait for.
    static void sync(const std::function<void()>& fn);

    // True on the GUI thread, or when no application object exists yet (start-up and plain tools).
    static bool isMainThread();
};
