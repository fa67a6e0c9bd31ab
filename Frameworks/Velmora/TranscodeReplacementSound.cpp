/*
 * Supplies one lane with sound from a separate file instead of the sources' own tracks. open()
 * finds the stream, and pump() is then called with a rising `until`, creating the decoder on its
 * first call. Packets go through the decoder into the single chain in `m_whole`, and the lane
 * drains that chain until it has been fed far enough. The demuxer position, decoder and chain
 * persist between calls, so each pump() carries on where the last one stopped.
 */
#include "Velmora/TranscodeReplacementSound.h"

#include "Questrel/TranscodeDecoder.h"
#include "Questrel/TranscodeSource.h"
#include "Velmora/TranscodeLane.h"
#include "Velmora/TranscodeRun.h"

#include <algorithm>

using namespace QuestrelFF;

// Having no replacement sound counts as success and leaves `m_context` null, so callers must check
// isOpen() before using stream() or pump().
bool TranscodeReplacementSound::open()
{
    const ConvertJob& job = m_run.job;
    if (job.replacementAudioPath.isEmpty() || job.audioEncoder.isEmpty()) {
        return true;
    }
    QString openError;
    m_context = openInput(job.replacementAudioPath, &m_run.interrupt, nullptr, &openError);
    if (!m_context) {
        return m_run.fail(openError);
    }
    if (avformat_find_stream_info(m_context.get(), nullptr) < 0 ||
        (m_index = TranscodeSource::streamIndexForId(m_context.get(), -1, AVMEDIA_TYPE_AUDIO)) < 0) {
        return m_run.fail(QStringLiteral("The replacement sound file has no sound to use."));
    }
    return true;
}

// The decoder, made when the sound is first needed.
bool TranscodeReplacementSound::start()
{
    const AVStream* input = stream();
    const AVCodec* codec = avcodec_find_decoder(input->codecpar->codec_id);
    if (!codec) {
        return m_run.fail(QStringLiteral("The replacement sound cannot be decoded."));
    }
    QString error;
    // A container without a start time reports AV_NOPTS_VALUE, a huge negative number that must
    // not be used as an offset.
    const int64_t start = m_context->start_time != AV_NOPTS_VALUE ? m_context->start_time : 0;
    if (!m_decoder.open(codec, input, start, &error)) {
        return m_run.fail(error);
    }
    m_packet.reset(av_packet_alloc());
    m_frame.reset(av_frame_alloc());
    if (!m_packet || !m_frame) {
        return m_run.fail(TranscodeRun::noMemory());
    }
    // Tells the demuxer to skip the other streams, such as cover art. pump() still checks the
    // stream index of each packet it gets.
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        m_context->streams[i]->discard = int(i) == m_index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    return true;
}

bool TranscodeReplacementSound::pump(TranscodeLane& lane, double until, double total)
{
    // The chain is trimmed to `total`, so a later target could not be reached.
    until = std::min(until, total);
    if (!m_decoder.isOpen() && !start()) {
        return false;
    }
    const AVStream* input = stream();
    TranscodeFilterChain& chain = m_whole.chain;
    const AVCodecContext* encoder = lane.encoder.get();
    const QString sampleFormat = TranscodeFilterChain::sampleFormatName(encoder->sample_fmt);
    // The microsecond of tolerance keeps rounding in the summed seconds from asking for one more
    // pass.
    while (lane.fed < until - 1e-6 && !chain.atEnd()) {
        if (!lane.drainWhole(m_whole, until)) {
            return false;
        }
        if (lane.fed >= until - 1e-6 || chain.atEnd()) {
            break;
        }
        // At the end of the input, a chain that was built is closed once so that its padding comes
        // out. The next pass drains it, and a chain already closed that still falls short ends the
        // loop.
        if (m_ended) {
            if (!chain.isBuilt()) { // nothing decodable at all: silence
                QString error;
                chain.reset();
                if (!chain.buildSilence(total, sampleFormat, encoder->sample_rate,
                                        TranscodeFilterChain::layoutName(encoder->ch_layout), 0, &error)) {
                    return m_run.fail(error);
                }
            } else if (!chain.isClosed()) {
                chain.close(AV_NOPTS_VALUE);
            } else {
                break;
            }
            continue;
        }
        // This exit records no sentence, so a false result does not by itself mean that the run
        // has failed.
        if (!m_run.control.waitWhilePaused()) {
            return false;
        }
        const int read = av_read_frame(m_context.get(), m_packet.get());
        const AVPacket* packet = nullptr;
        if (read >= 0 && m_packet->stream_index != m_index) {
            av_packet_unref(m_packet.get());
            continue;
        }
        if (read >= 0) {
            packet = m_packet.get();
        } else if (read != AVERROR_EOF) {
            return m_run.fail(QStringLiteral("The replacement sound could not be read (%1).").arg(errorText(read)));
        }
        // At the end of the file `packet` is null, which makes the decoder hand out the frames it
        // still holds.
        m_decoder.send(packet);
        av_packet_unref(m_packet.get());
        for (;;) {
            const int received = m_decoder.receive(m_frame.get());
            if (received == AVERROR_EOF) {
                m_ended = true;
                break;
            }
            if (received < 0) {
                break;
            }
            // The chain is built from the first decoded frame, whose real format is known only
            // now. With a total of 10 s, a 4 s sound is padded to 10 and a 15 s sound is cut to
            // 10. The job's own filter runs first, so a change of tempo there is measured too.
            if (!chain.isBuilt()) {
                QString error;
                const QString length = QString::number(total, 'f', 6);
                QString filters = m_run.job.replacementAudioFilter;
                filters += (filters.isEmpty() ? QString() : QStringLiteral(",")) +
                           QStringLiteral("apad=whole_dur=%1,atrim=duration=%1").arg(length);
                if (!chain.buildAudio(m_frame.get(), input->time_base, filters, sampleFormat, encoder->sample_rate,
                                      TranscodeFilterChain::layoutName(encoder->ch_layout), 0, &error)) {
                    av_frame_unref(m_frame.get());
                    return m_run.fail(error);
                }
            }
            chain.push(m_frame.get());
            av_frame_unref(m_frame.get());
        }
        // Set even if the decoder did not report its own end, so that the file is not read again.
        if (read == AVERROR_EOF) {
            m_ended = true;
        }
    }
    return true;
}
