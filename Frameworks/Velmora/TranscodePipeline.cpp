#include "Velmora/TranscodePipeline.h"

#include "Questrel/FFmpegHandles.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/QVContainerTable.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/TranscodeControl.h"
#include "Velmora/VelmoraEncoders.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

using namespace QuestrelFF;

namespace {

using SwrPtr = std::unique_ptr<SwrContext, Deleter<SwrContext, swr_free>>;
using FifoPtr = std::unique_ptr<AVAudioFifo, Deleter<AVAudioFifo, av_audio_fifo_free>>;

// An output context whose file is closed and (unless kept) deleted with it.
struct OutputFile {
    AVFormatContext* context = nullptr;
    QString path;
    bool keep = false;
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        if (context) {
            if (context->pb) {
                avio_closep(&context->pb);
            }
            avformat_free_context(context);
        }
        if (!keep && !path.isEmpty()) {
            QFile::remove(path);
        }
    }
};

// The FFmpeg muxer of a container code: the catalogue's when it is loaded, else Questrel's table.
QString muxerFor(uint32_t containerFourCC)
{
    if (EncFormatMgr* manager = EncFormatMgr::sharedManager(); manager && manager->isLoaded()) {
        if (const FormatContainerInfo* info = manager->catalogue()->container(containerFourCC)) {
            return info->muxer;
        }
    }
    const QVContainerEntry* entry = QVContainerTable::entryForFourCC(containerFourCC);
    return entry ? QString::fromLatin1(entry->muxer) : QString();
}

// Some containers need their own encoder of a codec (big-endian PCM in AIFF and AU).
const AVCodec* encoderFor(uint32_t fourCC, uint32_t containerFourCC)
{
    if (EncFormatMgr* manager = EncFormatMgr::sharedManager(); manager && manager->isLoaded()) {
        if (const FormatCodecInfo* info = manager->catalogue()->codec(fourCC); info && info->isAvailable()) {
            const QString name = info->containerEncoders.value(containerFourCC, info->availableEncoder);
            return avcodec_find_encoder_by_name(name.toUtf8().constData());
        }
    }
    const QVCodecEntry* entry = QVCodecTable::entryForFourCC(fourCC);
    if (!entry) {
        return nullptr;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(entry->ffmpegName);
    return descriptor ? avcodec_find_encoder(descriptor->id) : nullptr;
}

// The catalogue's codec tag for MP4 and QuickTime files ("hvc1", the HEVC tag that the players of
// phones and TV boxes insist on); 0 when the catalogue names none.
uint32_t isoCodecTag(uint32_t fourCC, const AVOutputFormat* muxer)
{
    EncFormatMgr* manager = EncFormatMgr::sharedManager();
    if (!manager || !manager->isLoaded() || (strcmp(muxer->name, "mp4") != 0 && strcmp(muxer->name, "mov") != 0)) {
        return 0;
    }
    const FormatCodecInfo* info = manager->catalogue()->codec(fourCC);
    if (!info || info->mp4Tag.size() != 4) {
        return 0;
    }
    const QByteArray tag = info->mp4Tag.toLatin1();
    return MKTAG(tag[0], tag[1], tag[2], tag[3]);
}

QString fourCCText(uint32_t fourCC)
{
    QString text;
    for (int shift = 0; shift < 32; shift += 8) {
        text += QChar(char((fourCC >> shift) & 0xff));
    }
    return text.trimmed();
}

QString writeError(int code)
{
    if (code == AVERROR(ENOSPC)) {
        return QStringLiteral("There is not enough disk space to write the output file.");
    }
    return QStringLiteral("The output file could not be written (%1).").arg(errorText(code));
}

// One decoded source stream and the encoder it feeds.
struct Lane {
    int inputIndex = -1;
    AVStream* input = nullptr;
    AVStream* output = nullptr;
    CodecContext decoder;
    CodecContext encoder;
    SwsContextPtr sws;
    SwrPtr swr;
    FifoPtr fifo;
    int64_t nextPts = 0;       // encoder time base
    int64_t lastVideoPts = -1; // encoder time base; frames that map to an earlier slot are dropped
    double written = 0.0;      // seconds of output sent to the muxer
    bool video = false;
};

class Run {
public:
    Run(const ConvertJob& job, TranscodeControl& control, const TranscodePipeline::Callbacks& callbacks)
        : m_job(job), m_control(control), m_callbacks(callbacks)
    {
        m_interrupt.cancel = &control.cancelled;
    }

    TranscodePipeline::Result go(QString* error)
    {
        // Once the finished file is in place the run has succeeded, even if a cancel came late.
        if (prepare() && convert()) {
            return TranscodePipeline::Result::Succeeded;
        }
        if (m_control.cancelled) {
            return TranscodePipeline::Result::Cancelled;
        }
        *error = m_error;
        return TranscodePipeline::Result::Failed;
    }

private:
    bool fail(const QString& sentence)
    {
        if (m_error.isEmpty()) {
            m_error = sentence;
        }
        return false;
    }

    bool prepare()
    {
        const tagEncodeParamEx& param = m_job.encodeParam;
        const QString muxer = muxerFor(param.containerFourCC);
        if (muxer.isEmpty()) {
            return fail(QStringLiteral("The output format is not set."));
        }
        const bool wantVideo = param.VideoDisable == 0 && param.video.fourCC != 0;
        const bool wantAudio = param.AudioDisable == 0 && param.audio.fourCC != 0;
        if (!wantVideo && !wantAudio) {
            return fail(QStringLiteral("The output format writes neither video nor audio."));
        }
        const QFileInfo outputInfo(m_job.outputFile);
        const QString source = QFileInfo(m_job.sources.front().path).canonicalFilePath();
        if (!source.isEmpty() &&
            (source == outputInfo.canonicalFilePath() || source == outputInfo.absoluteFilePath())) {
            return fail(QStringLiteral("The output file cannot be the source file."));
        }

        QString openError;
        m_input = openInput(m_job.sources.front().path, &m_interrupt, nullptr, &openError);
        if (!m_input) {
            return fail(openError);
        }
        if (avformat_find_stream_info(m_input.get(), nullptr) < 0) {
            return fail(QStringLiteral("The streams of the source file could not be read."));
        }

        if (avformat_alloc_output_context2(&m_output.context, nullptr, muxer.toUtf8().constData(), nullptr) < 0) {
            return fail(QStringLiteral("The output container \"%1\" is not available.").arg(muxer));
        }
        if (wantVideo && !addLane(AVMEDIA_TYPE_VIDEO)) {
            return false;
        }
        if (wantAudio && !addLane(AVMEDIA_TYPE_AUDIO)) {
            return false;
        }
        if (m_lanes.empty()) {
            return fail(QStringLiteral("The source file has no stream the output format can take."));
        }

        m_total = m_job.sources.front().length;
        if (m_total <= 0.0 && m_input->duration > 0) {
            m_total = double(m_input->duration) / AV_TIME_BASE;
        }
        m_startTime = m_input->start_time != AV_NOPTS_VALUE ? m_input->start_time : 0;

        // Hidden, beside the output, so the final rename stays on one file system.
        const QString folder = outputInfo.absolutePath();
        if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
            return fail(QStringLiteral("The output folder cannot be written to."));
        }
        m_output.path = m_job.temporaryFile;
        m_output.context->interrupt_callback.callback = &InterruptState::callback;
        m_output.context->interrupt_callback.opaque = &m_interrupt;
        const int opened = avio_open2(&m_output.context->pb, QFile::encodeName(m_output.path).constData(),
                                      AVIO_FLAG_WRITE, &m_output.context->interrupt_callback, nullptr);
        if (opened < 0) {
            m_output.path.clear(); // nothing was created
            return fail(writeError(opened));
        }
        const int header = avformat_write_header(m_output.context, nullptr);
        if (header < 0) {
            return fail(
                header == AVERROR(ENOSPC)
                    ? writeError(header)
                    : QStringLiteral("The output container refused these streams (%1).").arg(errorText(header)));
        }
        return true;
    }

    bool addLane(AVMediaType type)
    {
        const int index = av_find_best_stream(m_input.get(), type, -1, -1, nullptr, 0);
        if (index < 0 || (m_input->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return true; // a source without this kind gives an output without it
        }
        Lane lane;
        lane.video = type == AVMEDIA_TYPE_VIDEO;
        lane.inputIndex = index;
        lane.input = m_input->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(lane.input->codecpar->codec_id);
        if (!decoder) {
            return fail(QStringLiteral("The source's %1 codec cannot be decoded.").arg(lane.video ? "video" : "audio"));
        }
        lane.decoder.reset(avcodec_alloc_context3(decoder));
        if (!lane.decoder || avcodec_parameters_to_context(lane.decoder.get(), lane.input->codecpar) < 0) {
            return fail(QStringLiteral("There is not enough memory to decode the source."));
        }
        lane.decoder->pkt_timebase = lane.input->time_base;
        if (avcodec_open2(lane.decoder.get(), decoder, nullptr) < 0) {
            return fail(
                QStringLiteral("The source's %1 decoder could not be opened.").arg(lane.video ? "video" : "audio"));
        }

        const tagEncodeParamEx& param = m_job.encodeParam;
        const uint32_t fourCC = lane.video ? param.video.fourCC : param.audio.fourCC;
        const AVCodec* encoder = encoderFor(fourCC, param.containerFourCC);
        if (!encoder) {
            return fail(QStringLiteral("No encoder for \"%1\" is available.").arg(fourCCText(fourCC)));
        }
        lane.encoder.reset(avcodec_alloc_context3(encoder));
        if (!lane.encoder) {
            return fail(QStringLiteral("There is not enough memory to encode the output."));
        }
        AVCodecContext* enc = lane.encoder.get();
        if (lane.video ? !setUpVideo(lane, encoder) : !setUpAudio(lane, encoder)) {
            return false;
        }
        if (m_output.context->oformat->flags & AVFMT_GLOBALHEADER) {
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        const int opened = avcodec_open2(enc, encoder, &m_encoderOptions);
        av_dict_free(&m_encoderOptions);
        if (opened < 0) {
            return fail(QStringLiteral("The %1 encoder refused the output settings (%2).")
                            .arg(QString::fromUtf8(encoder->name), errorText(opened)));
        }
        lane.output = avformat_new_stream(m_output.context, nullptr);
        if (!lane.output || avcodec_parameters_from_context(lane.output->codecpar, enc) < 0) {
            return fail(QStringLiteral("There is not enough memory to encode the output."));
        }
        lane.output->time_base = enc->time_base;
        if (const uint32_t tag = isoCodecTag(fourCC, m_output.context->oformat)) {
            lane.output->codecpar->codec_tag = tag; // else the encoder's own (ProRes names its profile)
        }
        // The encoder's buffer properties, which the MPEG muxers write into the stream headers.
        for (int i = 0; i < enc->nb_coded_side_data; ++i) {
            const AVPacketSideData& side = enc->coded_side_data[i];
            uint8_t* data = av_stream_new_side_data(lane.output, side.type, side.size);
            if (!data) {
                return fail(QStringLiteral("There is not enough memory to encode the output."));
            }
            memcpy(data, side.data, side.size);
        }
        if (!lane.video) {
            lane.fifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 1));
            if (!lane.fifo) {
                return fail(QStringLiteral("There is not enough memory to encode the output."));
            }
        }
        m_laneOfInput[index] = int(m_lanes.size());
        m_lanes.push_back(std::move(lane));
        return true;
    }

    bool setUpVideo(Lane& lane, const AVCodec* encoder)
    {
        const tagVideoEncParam& video = m_job.encodeParam.video;
        AVCodecContext* enc = lane.encoder.get();
        const AVCodecContext* dec = lane.decoder.get();
        int width = video.width > 0 ? video.width : dec->width;
        int height = video.height > 0 ? video.height : dec->height;
        width += width & 1; // 4:2:0 encoders need even sizes
        height += height & 1;
        AVRational rate = video.frameRate > 0.0 ? av_d2q(video.frameRate, 100000)
                                                : av_guess_frame_rate(m_input.get(), lane.input, nullptr);
        if (rate.num <= 0 || rate.den <= 0) {
            rate = {25, 1};
        }
        enc->width = width;
        enc->height = height;
        enc->framerate = rate;
        enc->time_base = av_inv_q(rate);
        enc->sample_aspect_ratio = {1, 1};
        VelmoraEncoders::prepareVideo(enc, encoder, video, m_job.pixelFormat, m_job.threads, &m_encoderOptions);
        return true;
    }

    bool setUpAudio(Lane& lane, const AVCodec* encoder)
    {
        const tagAudioEncParam& audio = m_job.encodeParam.audio;
        AVCodecContext* enc = lane.encoder.get();
        AVCodecContext* dec = lane.decoder.get();
        VelmoraEncoders::prepareAudio(enc, encoder, audio, dec->sample_rate, dec->ch_layout.nb_channels,
                                      &m_encoderOptions);
        SwrContext* swr = nullptr;
        if (swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &dec->ch_layout,
                                dec->sample_fmt, dec->sample_rate, 0, nullptr) < 0 ||
            swr_init(swr) < 0) {
            swr_free(&swr);
            return fail(QStringLiteral("The source's audio cannot be resampled for the output."));
        }
        lane.swr.reset(swr);
        return true;
    }

    bool convert()
    {
        if (m_callbacks.converting) {
            m_callbacks.converting();
        }
        Packet packet(av_packet_alloc());
        Frame frame(av_frame_alloc());
        if (!packet || !frame) {
            return fail(QStringLiteral("There is not enough memory to convert the file."));
        }
        for (;;) {
            if (!m_control.waitWhilePaused()) {
                return false;
            }
            const int read = av_read_frame(m_input.get(), packet.get());
            if (read == AVERROR_EOF) {
                break;
            }
            if (read < 0) {
                if (m_control.cancelled) {
                    return false;
                }
                return fail(QStringLiteral("The source file could not be read to its end (%1).").arg(errorText(read)));
            }
            const auto lane = m_laneOfInput.find(packet->stream_index);
            const bool ok =
                lane == m_laneOfInput.end() || decode(m_lanes[size_t(lane->second)], packet.get(), frame.get());
            av_packet_unref(packet.get());
            if (!ok) {
                return false;
            }
        }
        for (Lane& lane : m_lanes) { // drain decoders, then encoders
            if (!decode(lane, nullptr, frame.get()) || (!lane.video && !flushFifo(lane, true)) ||
                !encode(lane, nullptr)) {
                return false;
            }
        }
        if (m_control.cancelled) {
            return false;
        }
        const int trailer = av_write_trailer(m_output.context);
        if (trailer < 0) {
            return fail(writeError(trailer));
        }
        avio_closep(&m_output.context->pb);
        if (m_output.context->pb || m_control.cancelled) {
            return false;
        }
        m_output.keep = true; // the task renames it into place
        if (m_callbacks.fileDone) {
            m_callbacks.fileDone(0);
        }
        return true;
    }

    bool decode(Lane& lane, const AVPacket* packet, AVFrame* frame)
    {
        int sent = avcodec_send_packet(lane.decoder.get(), packet);
        if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR(EAGAIN)) {
            // A damaged packet is skipped as players do; the rest of the file still converts.
            return true;
        }
        for (;;) {
            const int received = avcodec_receive_frame(lane.decoder.get(), frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return true;
            }
            if (received < 0) {
                return true;
            }
            const bool ok = lane.video ? takeVideo(lane, frame) : takeAudio(lane, frame);
            av_frame_unref(frame);
            if (!ok) {
                return false;
            }
        }
    }

    bool takeVideo(Lane& lane, const AVFrame* frame)
    {
        AVCodecContext* enc = lane.encoder.get();
        int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            pts = lane.lastVideoPts + 1;
        } else {
            pts = av_rescale_q(pts - av_rescale_q(m_startTime, AV_TIME_BASE_Q, lane.input->time_base),
                               lane.input->time_base, enc->time_base);
        }
        if (pts <= lane.lastVideoPts) {
            return true; // a faster source: this frame falls in a slot already filled
        }
        lane.lastVideoPts = pts;
        lane.sws.reset(sws_getCachedContext(lane.sws.release(), frame->width, frame->height,
                                            AVPixelFormat(frame->format), enc->width, enc->height, enc->pix_fmt,
                                            SWS_BICUBIC, nullptr, nullptr, nullptr));
        Frame scaled(av_frame_alloc());
        if (!lane.sws || !scaled) {
            return fail(QStringLiteral("The picture could not be scaled to the output size."));
        }
        scaled->format = enc->pix_fmt;
        scaled->width = enc->width;
        scaled->height = enc->height;
        if (av_frame_get_buffer(scaled.get(), 0) < 0) {
            return fail(QStringLiteral("There is not enough memory to convert the file."));
        }
        sws_scale(lane.sws.get(), frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
        scaled->pts = pts;
        return encode(lane, scaled.get());
    }

    bool takeAudio(Lane& lane, const AVFrame* frame)
    {
        AVCodecContext* enc = lane.encoder.get();
        const int capacity = swr_get_out_samples(lane.swr.get(), frame->nb_samples);
        uint8_t** buffer = nullptr;
        if (capacity < 0 || av_samples_alloc_array_and_samples(&buffer, nullptr, enc->ch_layout.nb_channels,
                                                               std::max(capacity, 1), enc->sample_fmt, 0) < 0) {
            return fail(QStringLiteral("There is not enough memory to convert the file."));
        }
        const int converted = swr_convert(lane.swr.get(), buffer, capacity,
                                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        const bool stored = converted >= 0 && av_audio_fifo_write(lane.fifo.get(), reinterpret_cast<void**>(buffer),
                                                                  converted) >= converted;
        av_freep(&buffer[0]);
        av_freep(&buffer);
        if (!stored) {
            return fail(QStringLiteral("The source's audio could not be resampled."));
        }
        return flushFifo(lane, false);
    }

    // Hands the encoder frames of its own size; at the end also the short remainder.
    bool flushFifo(Lane& lane, bool atEnd)
    {
        AVCodecContext* enc = lane.encoder.get();
        const bool anySize = enc->frame_size <= 0 || (enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        const int frameSize = anySize ? 1024 : enc->frame_size;
        while (av_audio_fifo_size(lane.fifo.get()) >= frameSize || (atEnd && av_audio_fifo_size(lane.fifo.get()) > 0)) {
            const int count = std::min(frameSize, av_audio_fifo_size(lane.fifo.get()));
            Frame frame(av_frame_alloc());
            if (!frame) {
                return fail(QStringLiteral("There is not enough memory to convert the file."));
            }
            frame->nb_samples = count;
            frame->format = enc->sample_fmt;
            frame->sample_rate = enc->sample_rate;
            if (av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 ||
                av_frame_get_buffer(frame.get(), 0) < 0) {
                return fail(QStringLiteral("There is not enough memory to convert the file."));
            }
            av_audio_fifo_read(lane.fifo.get(), reinterpret_cast<void**>(frame->data), count);
            frame->pts = lane.nextPts;
            lane.nextPts += count;
            if (!encode(lane, frame.get())) {
                return false;
            }
        }
        return true;
    }

    bool encode(Lane& lane, const AVFrame* frame)
    {
        AVCodecContext* enc = lane.encoder.get();
        const int sent = avcodec_send_frame(enc, frame);
        if (sent < 0 && sent != AVERROR_EOF) {
            return fail(QStringLiteral("The encoder failed (%1).").arg(errorText(sent)));
        }
        Packet packet(av_packet_alloc());
        if (!packet) {
            return fail(QStringLiteral("There is not enough memory to convert the file."));
        }
        for (;;) {
            const int received = avcodec_receive_packet(enc, packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return true;
            }
            if (received < 0) {
                return fail(QStringLiteral("The encoder failed (%1).").arg(errorText(received)));
            }
            av_packet_rescale_ts(packet.get(), enc->time_base, lane.output->time_base);
            packet->stream_index = lane.output->index;
            if (packet->pts != AV_NOPTS_VALUE) {
                lane.written =
                    std::max(lane.written, double(packet->pts + packet->duration) * av_q2d(lane.output->time_base));
            }
            const int written = av_interleaved_write_frame(m_output.context, packet.get());
            if (written < 0) {
                return fail(writeError(written));
            }
            reportProgress();
        }
    }

    void reportProgress()
    {
        double done = std::numeric_limits<double>::max();
        for (const Lane& lane : m_lanes) { // the slowest stream says how far the output is
            done = std::min(done, lane.written);
        }
        if (m_callbacks.progress) {
            m_callbacks.progress(done, m_total);
        }
    }

    const ConvertJob& m_job;
    TranscodeControl& m_control;
    const TranscodePipeline::Callbacks& m_callbacks;
    InterruptState m_interrupt;
    FormatContext m_input;
    OutputFile m_output;
    std::vector<Lane> m_lanes;
    std::map<int, int> m_laneOfInput;
    double m_total = 0.0;
    int64_t m_startTime = 0;
    QString m_error;
    AVDictionary* m_encoderOptions = nullptr;
};

} // namespace

TranscodePipeline::Result TranscodePipeline::run(const ConvertJob& job, TranscodeControl& control,
                                                 const Callbacks& callbacks, QString* error)
{
    Run run(job, control, callbacks);
    QString sentence;
    const Result result = run.go(&sentence);
    if (error) {
        *error = sentence;
    }
    return result;
}
