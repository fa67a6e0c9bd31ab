#pragma once

// Decoding what the encode filters write, to compare it with what the sources showed.

#include "SolvaneDoubles.h"

#include <cstdint>
#include <vector>

struct DecodedPicture {
    int width = 0;
    int height = 0;
    int64_t pts = 0;
    std::vector<uint8_t> luma; // width x height
    double meanLuma() const;
};

// Decodes H.264 packets (Annex B) with libavcodec; `extradata` is Annex B SPS and PPS.
std::vector<DecodedPicture> decodeH264(const std::vector<RecordedPacket>& packets,
                                       const std::vector<uint8_t>& extradata);

struct JpegPicture {
    bool valid = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgrx;          // width x height x 4
    uint32_t pixel(int x, int y) const; // 0xRRGGBB
};

// Decodes a JPEG with TurboJPEG.
JpegPicture decodeJpeg(const std::vector<uint8_t>& data);

// A JPEG of a BGRX picture (rows width x 4 bytes), quality 90.
std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& bgrx, int width, int height);
