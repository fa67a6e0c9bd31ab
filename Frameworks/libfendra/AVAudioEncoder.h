#pragma once

#include "ComSupport/CHandle.h"
#include "libfendra/EncoderInfo.h"

#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

// An audio encoder on libavcodec: "AAC " on its native AAC encoder (the codec configuration is
// the AudioSpecificConfig), "MP3 " on libmp3lame. Input frames are interleaved PCM of the
// encoder's rate and channel count, 16-bit integer or 32-bit float samples; samples are gathered
// into the codec's frame size, so one call can give no packet or several.
class AVAudioEncoder {
public:
    // Null when the parameters are unusable or the codec does not open.
    static std::unique_ptr<AVAudioEncoder> create(uint32_t codec, const EncodeSettingCopy& audio);

    int encode(MEDIA_FRAME* in, MEDIA_FRAME** out, int** sizes);
    int getExtradata(uint8_t** data, int32_t* length);

private:
    AVAudioEncoder() = default;

    bool appendSamples(const MEDIA_FRAME& in);
    // Sends the gathered samples, `samples` of them in one frame; false on an encoder error.
    bool sendSamples(int samples);
    bool receivePackets();

    CHandle<AVCodecContext, avcodec_free_context> m_context;
    CHandle<AVFrame, av_frame_free> m_frame;
    CHandle<AVPacket, av_packet_free> m_avPacket;
    int m_channels = 0;
    int m_frameSize = 0;
    bool m_flushed = false;
    int64_t m_samplesSent = 0;
    std::vector<std::vector<float>> m_pending; // per channel, not yet sent
    std::vector<uint8_t> m_data;               // packets of the last call, back to back
    std::vector<int> m_sizes;                  // count, then the size of each packet
    int64_t m_durationSamples = 0;             // of the packets of the last call
    MEDIA_FRAME m_packet{};
};
