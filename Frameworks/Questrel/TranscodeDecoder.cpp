/*
 * Wraps one libavcodec decoder between a demuxer and the users of its frames. After a successful
 * open, packets go in through send or submit and frames come out through receive or
 * receiveDecoded, until a null packet drains the rest. The paired methods share one context and
 * one set of counters; they differ in how much of libavcodec's answer and timing the caller sees.
 * Reading a single picture from a path uses a decoder of its own and touches none of this state.
 */
#include "Questrel/TranscodeDecoder.h"

using namespace QuestrelFF;

bool TranscodeDecoder::open(const AVCodec* codec, const AVStream* stream, int64_t startTime, QString* error)
{
    OpenStep failed = OpenStep::Allocate;
    if (open(codec, stream, startTime, &failed) >= 0) {
        return true;
    }
    *error = failed == OpenStep::Codec
                 ? QStringLiteral("The %1 decoder could not be opened.").arg(QString::fromUtf8(codec->name))
                 : QStringLiteral("There is not enough memory to convert the file.");
    return false;
}

// The new context stays in a local handle until every step has succeeded. As the old one is closed
// first, a failed open leaves the object closed, not half set up.
int TranscodeDecoder::open(const AVCodec* codec, const AVStream* stream, int64_t startTime, OpenStep* failed)
{
    close();
    CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder) {
        *failed = OpenStep::Allocate;
        return AVERROR(ENOMEM);
    }
    if (const int copied = avcodec_parameters_to_context(decoder.get(), stream->codecpar); copied < 0) {
        *failed = OpenStep::Parameters;
        return copied;
    }
    // Tells the decoder the unit of the packets' timestamps, which it cannot learn from the codec
    // parameters.
    decoder->pkt_timebase = stream->time_base;
    decoder->thread_count = 0; // as many as the machine has
    if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0) {
        *failed = OpenStep::Codec;
        return opened;
    }
    m_context = std::move(decoder);
    // With a time base of 1/90000, a start of 1400000 µs becomes 126000 ticks.
    m_startTicks = av_rescale_q(startTime, AV_TIME_BASE_Q, stream->time_base);
    return 0;
}

void TranscodeDecoder::close()
{
    m_context.reset();
    m_packetsIn = 0;
    m_framesOut = 0;
}

// The counters and the start offset survive, so frames after a seek are still timed from the
// file's start.
void TranscodeDecoder::flush()
{
    if (m_context) {
        avcodec_flush_buffers(m_context.get());
    }
}

// EAGAIN and EOF describe the decoder's state, not a damaged packet, so they count as true. After
// EAGAIN the packet has not been taken; a caller that must offer it again needs submit to tell.
bool TranscodeDecoder::send(const AVPacket* packet)
{
    const int sent = submit(packet);
    return sent >= 0 || sent == AVERROR(EAGAIN) || sent == AVERROR_EOF;
}

int TranscodeDecoder::submit(const AVPacket* packet)
{
    // Counted before the decoder answers, so a refused packet counts too, and one offered twice
    // counts twice.
    if (packet) {
        ++m_packetsIn;
    }
    return avcodec_send_packet(m_context.get(), packet);
}

int TranscodeDecoder::receive(AVFrame* frame)
{
    for (;;) {
        const int received = receiveDecoded(frame);
        if (received < 0) {
            return received;
        }
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            // A timestamp of 216000 with a start of 126000 gives 90000, one second at 1/90000.
            // Only pts is shifted; best_effort_timestamp keeps the source's value.
            frame->pts = frame->best_effort_timestamp - m_startTicks;
            return 0;
        }
        av_frame_unref(frame);
    }
}

int TranscodeDecoder::receiveDecoded(AVFrame* frame)
{
    const int received = avcodec_receive_frame(m_context.get(), frame);
    if (received >= 0) {
        ++m_framesOut;
    }
    return received;
}

Frame TranscodeDecoder::decodePicture(const QString& path)
{
    QString openError;
    InterruptState interrupt;
    FormatContext input = openInput(path, &interrupt, nullptr, &openError);
    if (!input || avformat_find_stream_info(input.get(), nullptr) < 0) {
        return nullptr;
    }
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        return nullptr;
    }
    const AVCodec* codec = avcodec_find_decoder(input->streams[index]->codecpar->codec_id);
    CodecContext decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!decoder || !packet || !frame ||
        avcodec_parameters_to_context(decoder.get(), input->streams[index]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        return nullptr;
    }
    // The first packet need not yield a picture, so packets are fed until one comes out.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == index;
        if (ours) {
            avcodec_send_packet(decoder.get(), packet.get());
        }
        av_packet_unref(packet.get());
        if (ours && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            return frame;
        }
    }
    // A decoder with delay may hold its only picture until it is told that the input has ended.
    avcodec_send_packet(decoder.get(), nullptr);
    return avcodec_receive_frame(decoder.get(), frame.get()) >= 0 ? std::move(frame) : nullptr;
}
