/*
 * Wraps one libx264 encoder that takes a YUV frame per call and hands back at most one H.264
 * packet. Creation fixes size, rate and quality, opens the encoder and keeps copies of its
 * parameter sets for later queries. Encoding checks the frame, brings its chroma into the planar
 * form libx264 expects and queues the caller's time stamp, which is paired again with the packet
 * that comes out. The pairing is first in, first out, so it relies on packets leaving in input
 * order. A returned packet belongs to the encoder and is overwritten by the next one.
 */
#include "libfendra/X264Encoder.h"

#include "ComSupport/CaptureCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <x264.h>

namespace {

// A NAL unit's payload without its Annex B start code.
std::vector<uint8_t> withoutStartCode(const x264_nal_t& nal)
{
    const uint8_t* data = nal.p_payload;
    int size = nal.i_payload;
    int zeros = 0;
    // Accepts start codes of either length: 00 00 01 67 and 00 00 00 01 67 both leave data at 67.
    // A payload without a start code is copied whole.
    while (zeros < size && data[zeros] == 0) {
        ++zeros;
    }
    if (zeros >= 2 && zeros < size && data[zeros] == 1) {
        data += zeros + 1;
        size -= zeros + 1;
    }
    return std::vector<uint8_t>(data, data + size);
}

} // namespace

float X264Encoder::rateFactor(int32_t quality)
{
    // With constant rate factor a smaller number means better quality and larger packets; unknown
    // values get the middle setting.
    switch (quality) {
    case CaptureQualityLower:
        return 28.0f;
    case CaptureQualityHigher:
        return 18.0f;
    default:
        return 23.0f;
    }
}

std::unique_ptr<X264Encoder> X264Encoder::create(const EncodeSettingCopy& video)
{
    // 4:2:0 chroma has half the luma size in both directions, and encode() halves the sizes
    // without rounding, so odd sizes are refused.
    if (video.width <= 0 || video.height <= 0 || video.width % 2 || video.height % 2) {
        return nullptr;
    }
    x264_param_t param;
    // Screen recording in real time: the fast preset, and no look-ahead or B-frames, so that
    // every frame gives its packet at once and in order.
    if (x264_param_default_preset(&param, "veryfast", "zerolatency") < 0) {
        return nullptr;
    }
    param.i_log_level = X264_LOG_NONE;
    param.i_csp = X264_CSP_I420;
    param.i_width = video.width;
    param.i_height = video.height;
    // A zero, negative, infinite or NaN rate becomes 30. The rate is passed in thousandths: 29.97
    // becomes 29970/1000.
    const double fps = video.frameRate > 0 && std::isfinite(video.frameRate) ? std::min(video.frameRate, 1000.0) : 30.0;
    param.i_fps_num = uint32_t(std::lround(fps * 1000.0));
    param.i_fps_den = 1000;
    // A key frame comes at least every two seconds' worth of frames, 60 at 29.97 fps; the lower
    // bound of 1 covers rates so small that the product rounds to 0.
    param.i_keyint_max = std::max(1, int(std::lround(fps * 2)));
    param.i_bframe = 0;
    param.b_vfr_input = 0;
    param.b_annexb = 1;
    // Parameter sets before every key frame as well, so each key frame can be decoded on its own.
    param.b_repeat_headers = 1;
    param.rc.i_rc_method = X264_RC_CRF;
    param.rc.f_rf_constant = rateFactor(video.videoBitRate);
    // Applied after the other settings, since it adjusts the finished parameters to what the
    // profile allows.
    if (x264_param_apply_profile(&param, "high") < 0) {
        return nullptr;
    }

    std::unique_ptr<X264Encoder> encoder(new X264Encoder);
    encoder->m_encoder = x264_encoder_open(&param);
    if (!encoder->m_encoder) {
        return nullptr;
    }
    encoder->m_width = video.width;
    encoder->m_height = video.height;
    x264_nal_t* nals = nullptr;
    int count = 0;
    // The returned units live in libx264's own memory, so both parameter sets are copied out
    // before any other call on the encoder.
    if (x264_encoder_headers(encoder->m_encoder, &nals, &count) < 0) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        if (nals[i].i_type == NAL_SPS) {
            encoder->m_sps = withoutStartCode(nals[i]);
        } else if (nals[i].i_type == NAL_PPS) {
            encoder->m_pps = withoutStartCode(nals[i]);
        }
    }
    return encoder;
}

X264Encoder::~X264Encoder()
{
    if (m_encoder) {
        x264_encoder_close(m_encoder);
    }
}

int X264Encoder::encode(MEDIA_FRAME* in, MEDIA_FRAME** out)
{
    if (out) {
        *out = nullptr;
    }
    x264_nal_t* nals = nullptr;
    int count = 0;
    x264_picture_t picture;
    x264_picture_t encoded;
    x264_picture_init(&encoded);
    int size = 0;

    // A flush hands out one delayed packet per call; the caller repeats it until the result is 0
    // with a null packet.
    const bool flush = !in || in->duration == kEncoderFlushDuration;
    if (flush) {
        if (x264_encoder_delayed_frames(m_encoder) <= 0) {
            return 0;
        }
        size = x264_encoder_encode(m_encoder, &nals, &count, nullptr, &encoded);
    } else {
        // Refused frames return before the counter and the stamp queue change, so later packets
        // keep their own stamps.
        if (in->mediaType != MEDIA_KIND_VIDEO || in->frameForm != FRAME_FORM_YUV ||
            (in->yuv.layout != YUV_LAYOUT_YV12 && in->yuv.layout != YUV_LAYOUT_NV12) || in->yuv.width != m_width ||
            in->yuv.height != m_height || !in->yuv.plane[0] || !in->yuv.plane[1] ||
            (in->yuv.layout == YUV_LAYOUT_YV12 && !in->yuv.plane[2])) {
            return -1;
        }
        x264_picture_init(&picture);
        picture.img.i_csp = X264_CSP_I420;
        picture.img.i_plane = 3;
        picture.img.plane[0] = in->yuv.plane[0];
        picture.img.i_stride[0] = in->yuv.stride[0];
        const int chromaWidth = m_width / 2;
        const int chromaHeight = m_height / 2;
        if (in->yuv.layout == YUV_LAYOUT_YV12) {
            // Planes are passed on index for index and I420 wants U before V, so the frame's
            // plane[1] must point to U wherever it lies in memory.
            picture.img.plane[1] = in->yuv.plane[1];
            picture.img.plane[2] = in->yuv.plane[2];
            picture.img.i_stride[1] = in->yuv.stride[1];
            picture.img.i_stride[2] = in->yuv.stride[2];
        } else {
            // NV12: U and V interleaved in plane 1; take them apart.
            const std::size_t planeSize = std::size_t(chromaWidth) * std::size_t(chromaHeight);
            // U fills the first half and V the second. For an 8 x 4 frame planeSize is 8, so the V
            // sample at x = 1, y = 1 goes from row[3] to index 8 + 4 + 1 = 13.
            m_chroma.resize(planeSize * 2);
            for (int y = 0; y < chromaHeight; ++y) {
                const uint8_t* row = in->yuv.plane[1] + std::ptrdiff_t(y) * in->yuv.stride[1];
                for (int x = 0; x < chromaWidth; ++x) {
                    m_chroma[std::size_t(y) * chromaWidth + x] = row[2 * x];
                    m_chroma[planeSize + std::size_t(y) * chromaWidth + x] = row[2 * x + 1];
                }
            }
            picture.img.plane[1] = m_chroma.data();
            picture.img.plane[2] = m_chroma.data() + planeSize;
            picture.img.i_stride[1] = chromaWidth;
            picture.img.i_stride[2] = chromaWidth;
        }
        // libx264 gets a plain counter, which rises by one per frame whatever the capture stamps
        // do; the real stamp waits in the queue.
        picture.i_pts = m_nextPts++;
        m_inputPts.push_back(in->pts);
        size = x264_encoder_encode(m_encoder, &nals, &count, &picture, &encoded);
    }
    if (size < 0) {
        return -1;
    }
    // No packet yet is not an error: the stamp stays queued for the call that delivers it.
    if (size == 0 || count == 0) {
        return 0;
    }
    // libx264 keeps the payloads of one call back to back, valid until its next call.
    const int64_t pts = m_inputPts.empty() ? 0 : m_inputPts.front();
    if (!m_inputPts.empty()) {
        m_inputPts.pop_front();
    }
    m_packet = MEDIA_FRAME{};
    m_packet.mediaType = MEDIA_KIND_VIDEO;
    m_packet.frameForm = FRAME_FORM_ENCODED;
    m_packet.encoded.data = nals[0].p_payload;
    m_packet.encoded.size = size;
    m_packet.encoded.bufferSize = size;
    m_packet.encoded.keyFrame = encoded.b_keyframe ? 1 : 0;
    m_packet.pts = pts;
    // Without B-frames decoding order equals display order, so both stamps are the same.
    m_packet.dts = pts;
    if (out) {
        *out = &m_packet;
    }
    return 0;
}

int X264Encoder::getSpsPps(uint8_t** sps, int32_t* spsLength, uint8_t** pps, int32_t* ppsLength)
{
    // Both sets are reported or neither is. The result is 0 either way, so callers must look at
    // the pointers or lengths; the pointers stay valid as long as the encoder lives.
    const bool known = !m_sps.empty() && !m_pps.empty();
    if (sps) {
        *sps = known ? m_sps.data() : nullptr;
    }
    if (spsLength) {
        *spsLength = known ? int32_t(m_sps.size()) : 0;
    }
    if (pps) {
        *pps = known ? m_pps.data() : nullptr;
    }
    if (ppsLength) {
        *ppsLength = known ? int32_t(m_pps.size()) : 0;
    }
    return 0;
}
