#pragma once

// The providers of the capture manager: records of plain functions, each serving a range of the
// manager's global device indices. This build has one, the camera provider.

#include "ComSupport/Capture_Info.h"
#include "ComSupport/IUnknown.h"

#include <cstdint>

// The manager's device callback: (parameter, event, value, flag). Event 1 a camera connected,
// 0 disconnected; flag 1 when the camera is in the current list.
typedef int (*CaptureDeviceCallback)(void* parameter, int event, int value, int flag);

struct CSContext {
    int (*refresh)();
    int (*count)();
    int (*getInfo)(int index, Capture_Info* info);
    int (*create)(int index, IUnknown** out);
    int (*clear)();
};

typedef int (*CSSetCallback)(void* parameter, CaptureDeviceCallback callback);

// First and last global index, inclusive; ordered by the first.
struct CSIdxRange {
    int32_t first = 0;
    int32_t last = 0;
    bool operator<(const CSIdxRange& other) const { return first < other.first; }
};

// The callback in force and its parameter.
struct cb_param {
    void* parameter = nullptr;
    CaptureDeviceCallback callback = nullptr;
};

extern const CSContext CS_CONTEXT[1];
extern const CSSetCallback CS_SETCB[1];
