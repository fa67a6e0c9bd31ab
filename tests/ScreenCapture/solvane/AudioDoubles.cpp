/*
 * Makes PCM frames on demand for the filters under test and measures what comes out of them.
 * LockFrame builds each frame in buffers the source owns, and a running sample index and stamp
 * carry the tone and the time line from one frame to the next under a mutex. On the way back,
 * decodeAac or channelOf turns recorded output into one channel of samples, and tonePower tells
 * how strongly a frequency is present in it. A frame's data holds only until the next frame is
 * made, so a caller has to finish with one before locking another.
 */
#include "AudioDoubles.h"

#include "SolvaneDoubles.h"

#include "ComSupport/CHandle.h"
#include "ComSupport/CaptureCodes.h"

#include <cmath>
#include <numbers>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

TestAudioSource::TestAudioSource(Config config) : CUnknown(nullptr), m_config(config), m_stamp(config.firstStamp) {}

HRESULT TestAudioSource::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    // The casts pick the base whose interface was asked for; with two interface bases the pointers
    // differ, so handing out `this` unconverted would be wrong.
    if (out && iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
    }
    if (out && iid == uuidof_class<IAudioVolumeSetting>::get_guid()) {
        return scombase::GetInterface(static_cast<IAudioVolumeSetting*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT TestAudioSource::Init()
{
    return S_OK;
}

HRESULT TestAudioSource::Start()
{
    std::lock_guard lock(m_mutex);
    // Only the origin for real-time pacing is set here. The sample index and the stamp carry on,
    // so a second Start doesn't rewind the tone.
    m_startTime = std::chrono::steady_clock::now();
    ++m_starts;
    return S_OK;
}

HRESULT TestAudioSource::LockFrame(MEDIA_FRAME** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    std::lock_guard lock(m_mutex);
    *frame = nullptr;
    // S_OK with a null frame means that nothing is available now, which is also the answer for a
    // real-time frame not yet due. A negative limit never applies.
    if (m_config.availableFrames >= 0 && m_given.load() >= m_config.availableFrames) {
        return S_OK;
    }
    const int count = m_config.frameSamples;
    if (m_config.realTime) {
        // The index counts samples already made, so the first frame is due at once and, with 1024
        // samples at 44100 Hz, the second after 23219 microseconds.
        const auto due = m_startTime + std::chrono::microseconds(m_sampleIndex * 1000000 / m_config.sampleRate);
        if (std::chrono::steady_clock::now() < due) {
            return S_OK;
        }
    }
    const int channels = m_config.channels;
    // The buffer is reused and may move when it grows, which ends the life of the data in the
    // frame given before.
    m_samples.assign(std::size_t(count) * std::size_t(channels), 0);
    for (int i = 0; i < count; ++i) {
        // Time comes from the running index and not from i alone; otherwise the sine would restart
        // with each frame and click at the joins.
        const double t = double(m_sampleIndex + i) / m_config.sampleRate;
        const double value =
            m_config.frequency > 0 ? m_config.amplitude * std::sin(2 * std::numbers::pi * m_config.frequency * t) : 0;
        for (int c = 0; c < channels; ++c) {
            m_samples[std::size_t(i * channels + c)] = int16_t(std::lround(value));
        }
    }
    m_sampleIndex += count;
    m_frame = MEDIA_FRAME{};
    m_frame.mediaType = MEDIA_KIND_AUDIO;
    m_frame.sampleRate = uint32_t(m_config.sampleRate);
    m_frame.channels = channels;
    m_frame.audio.bitsPerSample = 16;
    m_frame.audio.data = reinterpret_cast<uint8_t*>(m_samples.data());
    // The size is in bytes over all channels: 1024 samples x 2 channels x 2 bytes = 4096.
    m_frame.audio.size = int32_t(m_samples.size() * 2);
    m_frame.audio.capacity = m_frame.audio.size;
    // Widened to 64 bits before multiplying, as 1024 x 10000000 doesn't fit in 32. The division
    // truncates: at 44100 Hz the length is 232199 units, so stamps fall behind by less than one
    // unit per frame.
    const auto length = int32_t(int64_t(count) * 10000000 / m_config.sampleRate);
    m_frame.pts = m_stamp;
    m_frame.dts = m_stamp;
    m_frame.duration = m_config.zeroDuration ? 0 : length;
    // The stamp advances by the true length even when the frame claims a duration of zero.
    m_stamp += length;
    ++m_given;
    *frame = &m_frame;
    return S_OK;
}

HRESULT TestAudioSource::UnlockFrame(MEDIA_FRAME*)
{
    // Only counts, with no check that a frame was locked; the counter is atomic, so the mutex
    // isn't needed.
    ++m_unlocks;
    return S_OK;
}

HRESULT TestAudioSource::GetStreamInfo(StreamInfo* info)
{
    if (!info) {
        return E_POINTER;
    }
    std::lock_guard lock(m_mutex);
    *info = PreparedStreamInfo();
    info->mediaType = m_config.mediaType;
    info->fourcc = FourCC::PCM;
    info->sampleRate = m_config.sampleRate;
    info->channels = m_config.channels;
    info->bitsPerSample = 16;
    return S_OK;
}

HRESULT TestAudioSource::SetVolume(float volume)
{
    m_volume.store(volume);
    return S_OK;
}

void TestAudioSource::setFormat(int sampleRate, int channels, double frequency)
{
    std::lock_guard lock(m_mutex);
    m_config.sampleRate = sampleRate;
    m_config.channels = channels;
    m_config.frequency = frequency;
    // The index counted samples at the old rate, so the new tone starts from phase zero. The stamp
    // is left alone and the time line continues.
    m_sampleIndex = 0;
}

double tonePower(const std::vector<double>& samples, int rate, double frequency)
{
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (double sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The squared magnitude, from the last two states of the recurrence. Dividing by n squared
    // makes it independent of length: a sine of amplitude 8000 exactly on the frequency gives
    // about 8000 x 8000 / 4 = 16 million.
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    const double n = double(samples.size());
    return n > 0 ? power / (n * n) : 0;
}

std::vector<double> channelOf(const int16_t* samples, std::size_t count, int channels, int channel)
{
    std::vector<double> out;
    out.reserve(count / std::size_t(channels));
    // `count` covers all channels together: with 6 samples, 2 channels and channel 1, indices 1, 3
    // and 5 are taken.
    for (std::size_t i = std::size_t(channel); i < count; i += std::size_t(channels)) {
        out.push_back(samples[i]);
    }
    return out;
}

std::vector<double> decodeAac(const std::vector<RecordedPacket>& packets, const std::vector<uint8_t>& config,
                              int channel, int* rate)
{
    std::vector<double> out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    CHandle<AVCodecContext, avcodec_free_context> context(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!context) {
        return out;
    }
    if (!config.empty()) {
        // libavcodec requires zeroed padding behind the extradata, and the context frees the
        // buffer itself, so it must come from the av_malloc family.
        context->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(config.begin(), config.end(), context->extradata);
        context->extradata_size = int(config.size());
    }
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return out;
    }
    CHandle<AVPacket, av_packet_free> packet(av_packet_alloc());
    CHandle<AVFrame, av_frame_free> frame(av_frame_alloc());
    auto receive = [&]() {
        // One packet can yield no frame or several, so frames are taken until the decoder wants
        // more input or reaches its end.
        while (avcodec_receive_frame(context.get(), frame.get()) >= 0) {
            if (rate) {
                *rate = frame->sample_rate;
            }
            // Planar float keeps each channel in its own plane. Another format, or a channel the
            // stream doesn't have, adds no samples.
            if (channel < frame->ch_layout.nb_channels && frame->format == AV_SAMPLE_FMT_FLTP) {
                const auto* samples = reinterpret_cast<const float*>(frame->extended_data[channel]);
                for (int i = 0; i < frame->nb_samples; ++i) {
                    // Scaled to the 16-bit range, so levels compare with those of the PCM source.
                    out.push_back(double(samples[i]) * 32767.0);
                }
            }
            av_frame_unref(frame.get());
        }
    };
    for (const RecordedPacket& recorded : packets) {
        std::size_t offset = 0;
        // The first entry of the size list is the packet count and the sizes follow: {2, 300, 280}
        // means 300 bytes at offset 0 and 280 at offset 300.
        const int count = recorded.sizes.empty() ? 0 : recorded.sizes[0];
        for (int i = 0; i < count && i + 1 < int(recorded.sizes.size()); ++i) {
            const int size = recorded.sizes[std::size_t(i) + 1];
            // A size that runs past the recorded data ends this record; the next one is still
            // decoded.
            if (offset + std::size_t(size) > recorded.data.size() || av_new_packet(packet.get(), size) < 0) {
                break;
            }
            std::copy_n(recorded.data.data() + offset, size, packet->data);
            offset += std::size_t(size);
            if (avcodec_send_packet(context.get(), packet.get()) >= 0) {
                receive();
            }
            av_packet_unref(packet.get());
        }
    }
    // A null packet tells the decoder that the input is over, so it gives out the frames it still
    // holds back.
    avcodec_send_packet(context.get(), nullptr);
    receive();
    return out;
}
