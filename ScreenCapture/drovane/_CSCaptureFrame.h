#pragma once

// The screen source's frame record: one CPU frame in the layout the source was asked for. In pull
// mode it is the source's one shared record (read under the frame lock); in push mode the callback
// receives it for the duration of the call.

#include <cstddef>
#include <cstdint>

enum : int32_t {
    CS_FRAME_LAYOUT_NV12 = 0, // Y plane, then interleaved UV; 4:2:0, video range
    CS_FRAME_LAYOUT_ARGB = 1, // one plane of 32-bit B, G, R, A (alpha 255)
    CS_FRAME_LAYOUT_YV12 = 2, // planes Y, U, V; 4:2:0
    CS_FRAME_LAYOUT_YUV2 = 3, // one plane of packed 4:2:2, bytes U Y V Y
};

struct _CSCaptureFrame {
    int32_t layout;     // CS_FRAME_LAYOUT_*
    uint8_t* planes[8]; // the frame's planes, one after the other in one buffer; unused ones null
    int32_t strides[8]; // bytes per row of each plane
    int32_t width;      // pixels
    int32_t height;     // rows
    int32_t planeCount; // planes in use
    int64_t sequence;   // frames the source made before this one
};

static_assert(offsetof(_CSCaptureFrame, planes) == 8);
static_assert(offsetof(_CSCaptureFrame, strides) == 72);
static_assert(offsetof(_CSCaptureFrame, width) == 104);
static_assert(offsetof(_CSCaptureFrame, sequence) == 120);
