#pragma once

// The pixel FourCCs of the capture records and the FFmpeg pixel formats and frame forms they stand
// for, as the colour converter uses them.

#include "ComSupport/ComTypes.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
}

extern "C" {

// The FFmpeg pixel format of a pixel FourCC ("UYVY", "YUY2", "yuv2", "YV12", "RGBA", "ARGB",
// "ABGR", "RGB ", "NV12", "RB10", "YUV2"); AV_PIX_FMT_NONE (-1) for any other.
COM_EXPORT AVPixelFormat mapFourCC2PixelFormat(unsigned int fourcc);

// The form of a frame in that format: 1 YUV, 0 RGB with a bitmap header; 1 for any other FourCC.
COM_EXPORT int mapFourCC2ImageFormat(unsigned int fourcc);
}

// The four characters of a FourCC, for log lines (unprintable bytes as '?').
std::wstring FourCCText(uint32_t fourcc);
