/*
 * Turns interleaved PCM into compressed audio packets through libavcodec. `encode` splits the
 * input into one float queue per channel, sends a codec frame whenever the queues hold enough, and
 * collects the resulting packets in one buffer with a list of their sizes. A null frame or one
 * with the flush duration sends the remainder and drains the codec, after which no more audio is
 * taken. The returned packet and size list point into members that the next `encode` call reuses.
 */
#include "libfendra/AVAudioEncoder.h"

#include "ComSupport/CaptureCodes.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

std::unique_ptr<AVAudioEncoder> AVAudioEncoder::create(uint32_t codec, const EncodeSettingCopy& audio)
{
    // Rate and channel count are divisors later on, so zero must not get through.
    if (audio.sampleRate <= 0 || audio.channels <= 0 || audio.channels > 8) {
        return nullptr;
    }
    const AVCodec* encoder = codec == FourCC::AAC   ? avcodec_find_encoder_by_name("aac")
                             : codec == FourCC::MP3 ? avcodec_find_encoder_by_name("libmp3lame")
                                                    : nullptr;
    if (!encoder) {
        return nullptr;
    }
    std::unique_ptr<AVAudioEncoder> self(new AVAudioEncoder);
    self->m_context.reset(avcodec_alloc_context3(encoder));
    self->m_frame.reset(av_frame_alloc());
    self->m_avPacket.reset(av_packet_alloc());
    if (!self->m_context || !self->m_frame || !self->m_avPacket) {
        return nullptr;
    }
    AVCodecContext* context = self->m_context.get();
    context->sample_rate = audio.sampleRate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, audio.channels);
    context->bit_rate = audio.audioBitRate > 0 ? audio.audioBitRate : 128000;
    context->time_base = AVRational{1, audio.sampleRate};
    // The configuration goes to the muxer apart from the packets.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(context, encoder, nullptr) < 0) {
        return nullptr;
    }
    self->m_channels = audio.channels;
    // Must be above zero, because `encode` cuts the queues into pieces of this size.
    self->m_frameSize = context->frame_size > 0 ? context->frame_size : 1152;
    self->m_pending.resize(std::size_t(audio.channels));
    return self;
}

bool AVAudioEncoder::appendSamples(const MEDIA_FRAME& in)
{
    if (in.mediaType != MEDIA_KIND_AUDIO || (in.channels != 0 && in.channels != m_channels) ||
        (in.sampleRate != 0 && int(in.sampleRate) != m_context->sample_rate) || in.audio.size < 0 ||
        (in.audio.size > 0 && !in.audio.data)) {
        return false;
    }
    const uint32_t bits = in.audio.bitsPerSample ? in.audio.bitsPerSample : 16;
    if (bits != 16 && bits != 32) {
        return false;
    }
    const std::size_t sampleBytes = bits / 8;
    // Samples per channel: 4096 bytes of 16-bit stereo give 4096 / (2 * 2) = 1024. The division
    // drops an incomplete group of samples at the end.
    const std::size_t samples = std::size_t(in.audio.size) / (sampleBytes * std::size_t(m_channels));
    for (std::size_t s = 0; s < samples; ++s) {
        for (int c = 0; c < m_channels; ++c) {
            const uint8_t* at = in.audio.data + (s * std::size_t(m_channels) + std::size_t(c)) * sampleBytes;
            float value;
            if (bits == 16) {
                int16_t v;
                std::memcpy(&v, at, 2);
                // Maps -32768 to -1.0 and 16384 to 0.5; the top value 32767 stays just under 1.0.
                value = float(v) / 32768.0f;
            } else {
                std::memcpy(&value, at, 4);
            }
            m_pending[std::size_t(c)].push_back(value);
        }
    }
    return true;
}

// Each queue must hold at least `samples` entries, since the copy does not check. The frame gets a
// new buffer each time, because the codec may still hold a reference to the previous one.
bool AVAudioEncoder::sendSamples(int samples)
{
    AVFrame* frame = m_frame.get();
    av_frame_unref(frame);
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->nb_samples = samples;
    frame->sample_rate = m_context->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &m_context->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0) {
        return false;
    }
    for (int c = 0; c < m_channels; ++c) {
        std::vector<float>& pending = m_pending[std::size_t(c)];
        std::memcpy(frame->data[c], pending.data(), std::size_t(samples) * sizeof(float));
        pending.erase(pending.begin(), pending.begin() + samples);
    }
    // Counted in samples, matching the time base of 1 / sample rate: 0, 1024, 2048 for frames of
    // 1024.
    frame->pts = m_samplesSent;
    m_samplesSent += samples;
    return avcodec_send_frame(m_context.get(), frame) >= 0 && receivePackets();
}

// Runs after each successful send, so the codec's output is drained before the next frame goes in.
// EAGAIN means it wants more input and EOF that a flush is complete; neither is an error.
bool AVAudioEncoder::receivePackets()
{
    for (;;) {
        const int result = avcodec_receive_packet(m_context.get(), m_avPacket.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return false;
        }
        if (m_avPacket->size > 0) {
            m_data.insert(m_data.end(), m_avPacket->data, m_avPacket->data + m_avPacket->size);
            m_sizes.push_back(m_avPacket->size);
            m_durationSamples += m_avPacket->duration > 0 ? m_avPacket->duration : m_frameSize;
        }
        av_packet_unref(m_avPacket.get());
    }
}

int AVAudioEncoder::encode(MEDIA_FRAME* in, MEDIA_FRAME** out, int** sizes)
{
    if (out) {
        *out = nullptr;
    }
    if (sizes) {
        *sizes = nullptr;
    }
    m_data.clear();
    // Slot 0 is kept for the packet count, so packets of 300 and 310 bytes end up as {2, 300,
    // 310}.
    m_sizes.assign(1, 0);
    m_durationSamples = 0;

    const bool flush = !in || in->duration == kEncoderFlushDuration;
    // A drained codec accepts no further frames: a second flush succeeds without a packet, while
    // new audio is refused.
    if (m_flushed) {
        return flush ? 0 : -1;
    }
    if (flush) {
        // The last samples go in a shorter frame where the codec allows one, else padded with silence.
        const std::size_t left = m_pending[0].size();
        if (left > 0) {
            if (!(m_context->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
                for (std::vector<float>& pending : m_pending) {
                    pending.resize(std::size_t(m_frameSize), 0.0f);
                }
            }
            if (!sendSamples(int(m_pending[0].size()))) {
                return -1;
            }
        }
        // Set before draining, so a flush that fails here is not tried again.
        m_flushed = true;
        if (avcodec_send_frame(m_context.get(), nullptr) < 0 || !receivePackets()) {
            return -1;
        }
    } else {
        if (!appendSamples(*in)) {
            return -1;
        }
        // With 2500 samples gathered and a frame size of 1024, two frames go out and 452 samples
        // wait for the next call.
        while (m_pending[0].size() >= std::size_t(m_frameSize)) {
            if (!sendSamples(m_frameSize)) {
                return -1;
            }
        }
    }

    const int count = int(m_sizes.size()) - 1;
    if (count == 0) {
        return 0;
    }
    m_sizes[0] = count;
    m_packet = MEDIA_FRAME{};
    m_packet.mediaType = MEDIA_KIND_AUDIO;
    m_packet.sampleRate = uint32_t(m_context->sample_rate);
    m_packet.channels = m_channels;
    // The pointer is taken only now, after the last append, since a growing vector may move its
    // contents.
    m_packet.audio.data = m_data.data();
    m_packet.audio.size = int32_t(m_data.size());
    m_packet.audio.capacity = int32_t(m_data.size());
    m_packet.audio.keyFrame = 1;
    // In units of 100 ns, multiplied in 64 bits before dividing: 1024 samples at 48000 Hz give
    // 213333.
    m_packet.duration = int32_t(m_durationSamples * 10000000 / m_context->sample_rate);
    if (in && !flush) {
        m_packet.pts = in->pts;
        m_packet.dts = in->pts;
    }
    if (out) {
        *out = &m_packet;
    }
    if (sizes) {
        *sizes = m_sizes.data();
    }
    return 0;
}

int AVAudioEncoder::getExtradata(uint8_t** data, int32_t* length)
{
    // The bytes belong to the codec context, so they must not be freed by the caller. Without a
    // configuration the answer is null and 0, still with result 0.
    const bool known = m_context->extradata && m_context->extradata_size > 0;
    if (data) {
        *data = known ? m_context->extradata : nullptr;
    }
    if (length) {
        *length = known ? m_context->extradata_size : 0;
    }
    return 0;
}
