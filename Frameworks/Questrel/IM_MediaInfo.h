#pragma once

#include <cstdint>

// The probe-and-settings record of one media item. It holds only the output picture size for now;
// the prober and the encoder settings add their fields when they arrive.
struct IM_MediaInfo {
    int32_t dstWidth = 0;  // output picture width in pixels; 0 when not known
    int32_t dstHeight = 0; // output picture height in pixels; 0 when not known
};
