#pragma once

// One camera as the camera capture manager describes it; texts are cut to 255 characters and
// always terminated.

#include <cstddef>
#include <cstdint>

struct Capture_Info {
    int32_t kind;          // 0: 1 for cameras
    int32_t index;         // 4: within the provider's list
    wchar_t name[256];     // 8: localised name
    wchar_t uniqueId[256]; // 1032
};

static_assert(sizeof(Capture_Info) == 2056);
static_assert(offsetof(Capture_Info, name) == 8);
static_assert(offsetof(Capture_Info, uniqueId) == 1032);
