#pragma once

// The sample arithmetic of the mixer and the click source, and the resampler both use.

#include "ComSupport/CHandle.h"

#include <cstdint>

extern "C" {
#include <libswresample/swresample.h>
}

// Mixes the smaller count of samples of `input` into `frame`, in place: with a the frame's sample
// and b the input's, r = a + b + a*b/32767 when both are negative, else a + b - a*b/32767,
// truncated and clamped to the 16-bit range. The pointers and counts are left as they are.
void MixAudioData(short** frame, int* frameSamples, short** input, int* inputSamples);

// One sample of the click mixed into a frame's sample: a + b - ((a * b) >> 16), clamped.
int16_t MixClickSample(int16_t frameSample, int16_t clickSample);

// The channel mask of a channel count: 1 mono, 2 stereo, 3 0x103, 4 0x107, 5 0x607, 6 0x707, any
// other count stereo.
uint64_t ChannelMaskOf(int channels);

// Converts interleaved 16-bit PCM of one rate and channel count to another. Made for one input
// format; Matches tells whether it still fits.
class AudioResampler {
public:
    // Null when libswresample cannot be opened for these formats (logged).
    static std::unique_ptr<AudioResampler> create(int inChannels, int inRate, int outChannels, int outRate,
                                                  AVSampleFormat inFormat = AV_SAMPLE_FMT_S16);

    bool Matches(int inChannels, int inRate, AVSampleFormat inFormat = AV_SAMPLE_FMT_S16) const;
    // Converts `inSamples` samples (per channel) from `in` (one pointer per plane; interleaved
    // formats have one) into `out`, which has room for `outCapacity` samples per channel. Answers
    // the samples written, or a negative libswresample error. Output that would not fit is dropped
    // and logged.
    int Convert(const uint8_t* const* in, int inSamples, uint8_t* out, int outCapacity);

private:
    AudioResampler() = default;

    CHandle<SwrContext, swr_free> m_context;
    int m_inChannels = 0;
    int m_inRate = 0;
    AVSampleFormat m_inFormat = AV_SAMPLE_FMT_S16;
    int m_outChannels = 0;
};
