/*
 * Compares camera modes for sorting and for finding duplicates; the order weighs pictures by area,
 * while equality needs the same width and height.
 */
#include "kestrix/CSFormat.h"

bool CSFormat::operator<(const CSFormat& other) const
{
    if (code != other.code) {
        return code < other.code;
    }
    // The area as the 32-bit product the mode's fields give.
    const int32_t area = int32_t(uint32_t(width) * uint32_t(height));
    const int32_t otherArea = int32_t(uint32_t(other.width) * uint32_t(other.height));
    if (area != otherArea) {
        // Reversed to put larger pictures first: 1280x720 (921600) precedes 640x480 (307200).
        return area > otherArea;
    }
    return avgTimePerFrame < other.avgTimePerFrame;
}

bool CSFormat::operator==(const CSFormat& other) const
{
    return code == other.code && width == other.width && height == other.height &&
           avgTimePerFrame == other.avgTimePerFrame;
}
