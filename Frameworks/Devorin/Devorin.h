#pragma once

class IMobileDeviceMgr;

// The device layer's entry point.
class Devorin {
public:
    // The process's device manager over the Android (adb) and iOS (usbmuxd) backends, started on
    // first use (thread-safe) and kept until the process ends.
    static IMobileDeviceMgr& defaultManager();
    // Stops that manager's backends and joins their monitor threads, which ends the adb child
    // they run; nothing when it was never asked for. Called once the application quits (and by
    // tests); the manager stays, without news of devices, for listeners that still hold it.
    static void stopDefaultManager();
};
