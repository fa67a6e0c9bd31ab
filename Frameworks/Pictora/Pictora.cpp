/*
 * Converts BGRA pictures to planar YUV and resizes single 8-bit planes by checking the arguments
 * and then handing the work to libyuv. The two functions are independent and keep no state; bad
 * arguments come back as a negative status before the destination is written.
 */
#include "Pictora/Pictora.h"

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cstddef>

IppStatus ippRGB32ToYUV420(unsigned char* source, unsigned char* destination, int width, int height)
{
    if (!source || !destination) {
        return ippStsNullPtrErr;
    }
    if (width <= 0 || height <= 0) {
        return ippStsSizeErr;
    }
    // Odd sizes round up so the last column and row keep their chroma: a 5 x 3 picture has 15 Y
    // bytes and two 3 x 2 chroma planes, 27 bytes in all.
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    uint8_t* planeY = destination;
    // V lies before U here, the reverse of the usual I420 order.
    uint8_t* planeV = planeY + std::size_t(width) * std::size_t(height);
    uint8_t* planeU = planeV + std::size_t(chromaWidth) * std::size_t(chromaHeight);
    // libyuv's "ARGB" is BGRA in memory.
    return libyuv::ARGBToI420(source, width * 4, planeY, width, planeU, chromaWidth, planeV, chromaWidth, width,
                              height) == 0
               ? ippStsNoErr
               : ippStsSizeErr;
}

IppStatus qv_ippiResize_8u_C1R(const uint8_t* source, IppiSize sourceSize, int sourceStride, IppiRect sourceRegion,
                               uint8_t* destination, int destinationStride, IppiSize destinationSize, double xFactor,
                               double yFactor, int interpolation)
{
    if (!source || !destination) {
        return ippStsNullPtrErr;
    }
    if (interpolation != IPPI_INTER_NN && interpolation != IPPI_INTER_LINEAR) {
        return ippStsInterpolationErr;
    }
    // The factors are tested with a negated comparison so that NaN is refused too.
    if (!(xFactor > 0) || !(yFactor > 0) || sourceSize.width <= 0 || sourceSize.height <= 0 ||
        destinationSize.width <= 0 || destinationSize.height <= 0 || sourceStride < sourceSize.width ||
        destinationStride < destinationSize.width) {
        return ippStsSizeErr;
    }
    // Each edge is clamped by itself, so a region that starts left of the plane loses its outside
    // part: x -10 with width 30 leaves the 20 columns from 0.
    const int left = std::clamp(sourceRegion.x, 0, sourceSize.width);
    const int top = std::clamp(sourceRegion.y, 0, sourceSize.height);
    const int right = std::clamp(sourceRegion.x + std::max(sourceRegion.width, 0), 0, sourceSize.width);
    const int bottom = std::clamp(sourceRegion.y + std::max(sourceRegion.height, 0), 0, sourceSize.height);
    if (right <= left || bottom <= top) {
        return ippStsSizeErr;
    }
    libyuv::ScalePlane(source + std::ptrdiff_t(top) * sourceStride + left, sourceStride, right - left, bottom - top,
                       destination, destinationStride, destinationSize.width, destinationSize.height,
                       interpolation == IPPI_INTER_NN ? libyuv::kFilterNone : libyuv::kFilterBilinear);
    return ippStsNoErr;
}
