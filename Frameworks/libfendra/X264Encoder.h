#pragma once

#include "libfendra/EncoderInfo.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

typedef struct x264_t x264_t;

// The software H.264 encoder ("C264") on libx264: Annex B packets, no B-frames (packets come out
// in input order), a preset fast enough for 1080p30 in real time. The quality value arrives in the
// video bit-rate field and picks the rate factor. Input frames are planar YUV 4:2:0 of the
// encoder's size in the YV12 or NV12 layout.
class X264Encoder {
public:
    // Null when the parameters are unusable (size not positive and even) or libx264 refuses them.
    static std::unique_ptr<X264Encoder> create(const EncodeSettingCopy& video);
    ~X264Encoder();
    X264Encoder(const X264Encoder&) = delete;
    X264Encoder& operator=(const X264Encoder&) = delete;

    // The rate factor for a CaptureQuality.
    static float rateFactor(int32_t quality);

    int encode(MEDIA_FRAME* in, MEDIA_FRAME** out);
    int getSpsPps(uint8_t** sps, int32_t* spsLength, uint8_t** pps, int32_t* ppsLength);

private:
    X264Encoder() = default;

    x264_t* m_encoder = nullptr;
    int m_width = 0;
    int m_height = 0;
    int64_t m_nextPts = 0;
    std::deque<int64_t> m_inputPts; // stamps of the frames inside the encoder, in input order
    std::vector<uint8_t> m_sps;
    std::vector<uint8_t> m_pps;
    std::vector<uint8_t> m_chroma; // U and V taken apart from an NV12 input
    MEDIA_FRAME m_packet{};
};
