/*
 * Turns a sound track into one peak byte per 10 ms and serves ranges of those bytes. start() runs
 * decode() once on its own thread, where packets pass through the decoder, a mono resampler and a
 * peak counter into a local array. That array moves into m_peaks under the mutex and m_ready is
 * set after it, so readers get nothing until the outline is complete. The destructor raises
 * m_cancel, which the read loop tests, and joins the thread before the members go.
 */
#include "Lumivar/IM_WaveformPlot.h"

#include "Lumivar/LumivarSource.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// 8 kHz keeps the peaks of speech and music while the whole file resamples quickly.
constexpr int kRate = 8000;
// 8000 / 100 = 80 samples share one byte.
constexpr int kSamplesPerByte = kRate / IM_WaveformPlot::kBytesPerSecond;

using Resampler = QuestrelFF::SwrContextPtr;

Resampler monoResampler(const AVCodecContext* decoder)
{
    SwrContext* raw = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    AVChannelLayout in{};
    // A stream may give only a channel count, or none. Two unnamed channels then become stereo and
    // a count of 0 becomes mono, since the mix-down needs a real layout to start from.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels == 0) {
        av_channel_layout_default(&in, std::max(1, decoder->ch_layout.nb_channels));
    } else {
        av_channel_layout_copy(&in, &decoder->ch_layout);
    }
    const int made = swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_S16, kRate, &in, decoder->sample_fmt,
                                         decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    // Ownership is taken before the checks, so a failed setup is freed on return.
    Resampler resampler(raw);
    if (made < 0 || swr_init(raw) < 0) {
        return nullptr;
    }
    return resampler;
}

} // namespace

IM_WaveformPlot::IM_WaveformPlot(std::shared_ptr<IM_MediaItem> item)
    : m_item(item ? std::shared_ptr<const IM_MediaItem>(item->copy()) : nullptr)
{
}

IM_WaveformPlot::~IM_WaveformPlot()
{
    // Must come before the join, which would otherwise last until the whole track is decoded.
    m_cancel = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void IM_WaveformPlot::start()
{
    if (m_started || !m_item) {
        return;
    }
    m_started = true;
    m_worker = std::thread([this] { decode(); });
}

QByteArray IM_WaveformPlot::getAudioSampleData(double startSeconds, double endSeconds) const
{
    // Written as a negation so that a NaN bound is refused along with an empty or reversed range.
    if (!m_ready.load() || !(endSeconds > startSeconds)) {
        return {};
    }
    std::lock_guard lock(m_mutex);
    // Rounds outwards so partly covered slices count: 1.234 s to 1.301 s gives first 123 and last
    // 131, 8 bytes. Clamping makes a range past the end shorter or empty.
    const auto first = qsizetype(std::clamp(std::floor(startSeconds * kBytesPerSecond), 0.0, double(m_peaks.size())));
    const auto last = qsizetype(std::clamp(std::ceil(endSeconds * kBytesPerSecond), 0.0, double(m_peaks.size())));
    return m_peaks.mid(first, last - first);
}

void IM_WaveformPlot::decode()
{
    LumivarSource::Request what = LumivarSource::requestFor(*m_item);
    what.video = false;
    QString error;
    const auto source = LumivarSource::open(what, &m_cancel, &error);
    if (!source || !source->audioDecoder()) {
        if (!m_cancel) {
            IM_Logger::share().logError("IM_WaveformPlot: %s has no sound to draw: %s",
                                        qUtf8Printable(m_item->mediaPath()), qUtf8Printable(error));
        }
        return;
    }
    TranscodeDecoder& decoder = *source->audioDecoder();
    Resampler resampler = monoResampler(decoder.context());
    if (!resampler) {
        IM_Logger::share().logError("IM_WaveformPlot: the sound of %s cannot be resampled",
                                    qUtf8Printable(m_item->mediaPath()));
        return;
    }
    QByteArray peaks;
    if (source->length() > 0.0) {
        peaks.reserve(qsizetype(source->length() * kBytesPerSecond) + 16);
    }
    int slicePeak = 0;
    int sliceCount = 0;
    std::vector<int16_t> mono;
    const auto take = [&](const int16_t* samples, int count) {
        for (int i = 0; i < count; ++i) {
            // Widened to int first, as -32768 has no positive counterpart in 16 bits.
            slicePeak = std::max(slicePeak, std::abs(int(samples[i])));
            if (++sliceCount == kSamplesPerByte) {
                // A peak of 16384 gives 16384 * 255 / 32767 = 127. The slice state outlives each
                // call, so a slice may span two frames.
                peaks.append(char(uint8_t(std::min(255, slicePeak * 255 / 32767))));
                slicePeak = 0;
                sliceCount = 0;
            }
        }
    };
    const auto convert = [&](const AVFrame* frame) {
        // A null frame asks for the samples the resampler still holds back.
        const int room = swr_get_out_samples(resampler.get(), frame ? frame->nb_samples : 0);
        if (room <= 0) {
            return;
        }
        mono.resize(size_t(room));
        auto* out = reinterpret_cast<uint8_t*>(mono.data());
        const int made = swr_convert(resampler.get(), &out, room,
                                     frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                     frame ? frame->nb_samples : 0);
        if (made > 0) {
            take(mono.data(), made);
        }
    };
    QuestrelFF::Packet packet(av_packet_alloc());
    QuestrelFF::Frame frame(av_frame_alloc());
    const auto drain = [&] {
        while (decoder.receiveDecoded(frame.get()) == 0) {
            convert(frame.get());
            av_frame_unref(frame.get());
        }
    };
    source->setCancel(&m_cancel);
    while (!m_cancel) {
        const int read = av_read_frame(source->format(), packet.get());
        if (read < 0) {
            break;
        }
        if (packet->stream_index == source->audioStream()) {
            // A full decoder has not taken the packet, so its pictures of sound are emptied out
            // and the same packet is offered again.
            if (decoder.submit(packet.get()) == AVERROR(EAGAIN)) {
                drain();
                decoder.submit(packet.get());
            }
            drain();
        }
        av_packet_unref(packet.get());
    }
    // A cancelled run publishes nothing, so m_ready stays false.
    if (m_cancel) {
        return;
    }
    // The end passes down stage by stage: the decoder is flushed first, then the resampler, or the
    // last samples would be missing.
    decoder.submit(nullptr);
    drain();
    convert(nullptr);
    // A last slice shorter than 80 samples still gets its byte: 8040 samples make 101 bytes.
    if (sliceCount > 0) {
        peaks.append(char(uint8_t(std::min(255, slicePeak * 255 / 32767))));
    }
    {
        std::lock_guard lock(m_mutex);
        m_peaks = std::move(peaks);
    }
    m_ready = true;
}
