/*
 * Mixes 16-bit samples in place and converts PCM between rates and channel counts. The two mixing
 * functions subtract part of the product of the samples, so that loud passages are compressed
 * rather than simply added. AudioResampler wraps one libswresample context opened by create for
 * fixed formats; Matches lets a caller decide whether to keep it, and Convert carries the filter
 * history from one call to the next, so calls must follow the order of the audio.
 */
#include "timbrix/AudioMix.h"

#include "Scribbal/QVLogEx.h"

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

void MixAudioData(short** frame, int* frameSamples, short** input, int* inputSamples)
{
    if (!frame || !*frame || !input || !*input || !frameSamples || !inputSamples) {
        return;
    }
    const int count = std::min(*frameSamples, *inputSamples);
    short* a = *frame;
    const short* b = *input;
    for (int i = 0; i < count; ++i) {
        const double x = a[i];
        const double y = b[i];
        // Two samples of 16384 give 32768 - 8192.25 = 24575.75, stored as 24575; two of -16384
        // give -24575. The sign of the product term is switched for two negatives so that it still
        // pulls the sum towards zero.
        const double r = (x < 0 && y < 0) ? x + y + (x * y) / 32767.0 : x + y - (x * y) / 32767.0;
        a[i] = short(std::clamp<long>(long(r), -32768, 32767));
    }
}

int16_t MixClickSample(int16_t frameSample, int16_t clickSample)
{
    const int32_t a = frameSample;
    const int32_t b = clickSample;
    // The product is at most 2^30, so it fits in 32 bits. The shift halves the correction compared
    // with MixAudioData, which makes the clamp necessary: 32767 twice gives 65534 - 16383 = 49151,
    // stored as 32767.
    const int32_t r = a + b - ((a * b) >> 16);
    return int16_t(std::clamp<int32_t>(r, -32768, 32767));
}

uint64_t ChannelMaskOf(int channels)
{
    switch (channels) {
    case 1:
        return AV_CH_LAYOUT_MONO;
    case 2:
        return AV_CH_LAYOUT_STEREO;
    case 3:
        // The masks have as many bits set as there are channels: 0x103 has three, 0x707 six.
        return 0x103;
    case 4:
        return 0x107;
    case 5:
        return 0x607;
    case 6:
        return 0x707;
    default:
        return AV_CH_LAYOUT_STEREO;
    }
}

std::unique_ptr<AudioResampler> AudioResampler::create(int inChannels, int inRate, int outChannels, int outRate,
                                                       AVSampleFormat inFormat)
{
    if (inChannels < 1 || inRate < 1 || outChannels < 1 || outRate < 1) {
        return nullptr;
    }
    AVChannelLayout inLayout{};
    AVChannelLayout outLayout{};
    av_channel_layout_from_mask(&inLayout, ChannelMaskOf(inChannels));
    av_channel_layout_from_mask(&outLayout, ChannelMaskOf(outChannels));
    // A count the table maps to stereo still needs its own count of planes on the input side.
    if (inLayout.nb_channels != inChannels) {
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_default(&inLayout, inChannels);
    }
    if (outLayout.nb_channels != outChannels) {
        // With 8 channels the mask lookup gives stereo, so the layout is replaced by FFmpeg's
        // default for 8.
        av_channel_layout_uninit(&outLayout);
        av_channel_layout_default(&outLayout, outChannels);
    }
    SwrContext* raw = nullptr;
    int result =
        swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout, inFormat, inRate, 0, nullptr);
    std::unique_ptr<AudioResampler> resampler(new AudioResampler);
    // The context gets its owner before it is opened, so a failed open frees it on return.
    resampler->m_context.reset(raw);
    if (result >= 0) {
        result = swr_init(raw);
    }
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    QVLogEx(L"[AudioCapture] Resample in channel:%d out channel:%d in samplerate:%d out samplerate:%d resample open "
            L"return:%d",
            inChannels, outChannels, inRate, outRate, result);
    if (result < 0) {
        return nullptr;
    }
    resampler->m_inChannels = inChannels;
    resampler->m_inRate = inRate;
    resampler->m_inFormat = inFormat;
    resampler->m_outChannels = outChannels;
    return resampler;
}

bool AudioResampler::Matches(int inChannels, int inRate, AVSampleFormat inFormat) const
{
    return inChannels == m_inChannels && inRate == m_inRate && inFormat == m_inFormat;
}

int AudioResampler::Convert(const uint8_t* const* in, int inSamples, uint8_t* out, int outCapacity)
{
    if (!out || outCapacity < 1) {
        return 0;
    }
    // This is an upper limit that includes samples still buffered in the resampler, so the real
    // count may be lower.
    const int wanted = swr_get_out_samples(m_context.get(), inSamples);
    if (wanted <= outCapacity) {
        uint8_t* outPlanes[1] = {out};
        return swr_convert(m_context.get(), outPlanes, outCapacity, const_cast<const uint8_t**>(in), inSamples);
    }
    // Convert into a buffer of the full size, keep what fits: the resampler's state stays whole.
    std::vector<uint8_t> whole(std::size_t(wanted) * std::size_t(m_outChannels) * 2);
    uint8_t* wholePlanes[1] = {whole.data()};
    const int got = swr_convert(m_context.get(), wholePlanes, wanted, const_cast<const uint8_t**>(in), inSamples);
    if (got < 0) {
        // A libswresample error goes back to the caller unchanged, before it could be used as a
        // length.
        return got;
    }
    const int kept = std::min(got, outCapacity);
    // Counts are per channel, so bytes are count x channels x 2: 100 stereo samples take 400.
    std::copy_n(whole.data(), std::size_t(kept) * std::size_t(m_outChannels) * 2, out);
    if (kept < got) {
        QVLogEx(L"[AudioCapture] Resampled audio of %d samples passes the buffer of %d samples; %d dropped", got,
                outCapacity, got - kept);
    }
    return kept;
}
