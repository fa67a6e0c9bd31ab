#pragma once

class IMobileDeviceMgr;

// The device layer's entry point.
class Devorin {
public:
    // The process's device manager over the Android (adb) and iOS (usbmuxd) backends, started on
    // first use (thread-safe) and kept until the process ends.
    static IMobileDeviceMgr& defaultManager();
};
