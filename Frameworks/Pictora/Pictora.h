#pragma once

// Image conversion and plane resizing for the colour converter of the capture engine, on libyuv.

#include <cstdint>

struct IppiSize {
    int32_t width;
    int32_t height;
};

struct IppiRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

typedef int IppStatus;
inline constexpr IppStatus ippStsNoErr = 0;
inline constexpr IppStatus ippStsNullPtrErr = -8;
inline constexpr IppStatus ippStsSizeErr = -6;
inline constexpr IppStatus ippStsInterpolationErr = -22;

// Interpolation modes of qv_ippiResize_8u_C1R.
inline constexpr int IPPI_INTER_NN = 1;
inline constexpr int IPPI_INTER_LINEAR = 2;

// Converts 32-bit BGRA pixels (rows of width x 4 bytes) into planar 4:2:0 (BT.601 limited range)
// in one buffer: Y (width x height bytes), then V, then U (each ((width + 1) / 2) x
// ((height + 1) / 2) bytes). 0, or a negative status for bad arguments.
IppStatus ippRGB32ToYUV420(unsigned char* source, unsigned char* destination, int width, int height);

// Resizes the region `sourceRegion` of an 8-bit plane (`sourceSize`, rows `sourceStride` bytes
// apart) to fill `destinationSize` at `destination` (rows `destinationStride` bytes apart). The
// region is clipped to the plane. The factors are implied by the two sizes and only checked to be
// positive. Interpolation 1 is nearest neighbour, 2 bilinear.
IppStatus qv_ippiResize_8u_C1R(const uint8_t* source, IppiSize sourceSize, int sourceStride, IppiRect sourceRegion,
                               uint8_t* destination, int destinationStride, IppiSize destinationSize, double xFactor,
                               double yFactor, int interpolation);
