/*
 * Turns a list of pictures into one looping GIF that shares a single palette. Both public entry
 * points first bring their input into decoded frames, then hand them to writeDecoded(), which has
 * a GifEncoder write a temporary file and renames it over the target. Inside the encoder, frames
 * are scaled to the size of the first one, pushed through a filter graph, and pulled on through
 * the encoder into the muxer. Failures travel back as false with a sentence in the caller's error
 * string.
 */
#include "Animora/AnimoraWriter.h"

#include "Questrel/FFmpegHandles.h"
#include "Questrel/TranscodeDecoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>

using namespace QuestrelFF;

namespace {

using FilterGraph = std::unique_ptr<AVFilterGraph, Deleter<AVFilterGraph, avfilter_graph_free>>;
using FilterInOut = std::unique_ptr<AVFilterInOut, Deleter<AVFilterInOut, avfilter_inout_free>>;

// The pixel layout the palette filters work in.
constexpr AVPixelFormat kGraphFormat = AV_PIX_FMT_RGB32;

// Always returns false, so a caller can report and leave in one statement; a null `error` drops
// the sentence.
bool failWith(QString* error, const QString& sentence)
{
    if (error) {
        *error = sentence;
    }
    return false;
}

// `source` converted to the graph's layout at `width` × `height`.
Frame converted(const AVFrame* source, int width, int height)
{
    Frame out(av_frame_alloc());
    if (!out) {
        return nullptr;
    }
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them.
    out->format = kGraphFormat;
    out->width = width;
    out->height = height;
    if (av_frame_get_buffer(out.get(), 0) < 0) {
        return nullptr;
    }
    // Width and height are scaled independently, so a picture of another shape is stretched, not
    // padded: 1280 × 720 into 640 × 480 fills the whole area.
    SwsContextPtr sws(sws_getContext(source->width, source->height, AVPixelFormat(source->format), width, height,
                                     kGraphFormat, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws ||
        sws_scale(sws.get(), source->data, source->linesize, 0, source->height, out->data, out->linesize) <= 0) {
        return nullptr;
    }
    return out;
}

// Feeds frames through one graph that makes the palette of them all and maps every frame onto it,
// then encodes and muxes the mapped frames.
class GifEncoder {
public:
    // Serves one GIF per object: the timestamps count on from m_nextPts, which is not set back.
    bool run(const std::vector<Frame>& frames, int64_t centis, const QString& path, QString* error);

private:
    bool buildGraph(int width, int height, QString* error);
    bool drainGraph(QString* error);
    bool drainEncoder(QString* error);

    FilterGraph m_graph;
    // Source and sink belong to m_graph and are freed with it; likewise m_stream belongs to
    // m_output.
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    CodecContext m_encoder;
    OutputContext m_output;
    AVStream* m_stream = nullptr;
    // Time per frame in hundredths of a second, the tick used by the graph and the encoder alike.
    int64_t m_centis = 1;
    int64_t m_nextPts = 0;
};

bool GifEncoder::buildGraph(int width, int height, QString* error)
{
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph) {
        return failWith(error, QStringLiteral("There is not enough memory to make the GIF."));
    }
    // With a time base of 1/100, a timestamp is a count of hundredths. The source is fixed to this
    // one size and layout, which is why each frame goes through converted() first.
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
                                .arg(width)
                                .arg(height)
                                .arg(int(kGraphFormat))
                                .toLatin1();
    int result = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args.constData(),
                                              nullptr, m_graph.get());
    if (result >= 0) {
        result = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                              m_graph.get());
    }
    if (result < 0) {
        return failWith(error, QStringLiteral("The GIF's filters cannot be made (%1).").arg(errorText(result)));
    }
    FilterInOut outputs(avfilter_inout_alloc());
    FilterInOut inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) {
        return failWith(error, QStringLiteral("There is not enough memory to make the GIF."));
    }
    // Named from the caller's side: `outputs` is the open output of the source, feeding the
    // description's unlabelled first input, taken as "in"; `inputs` is the sink's open input, fed
    // by its last output, taken as "out". The names are duplicated because avfilter_inout_free
    // frees them.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_sink;
    // The palette comes only once every frame was seen; paletteuse keeps the frames till then.
    const char* description = "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=sierra2_4a";
    // The parser takes both lists by address and may change or consume them, so the smart pointers
    // give them up first. Whatever remains is freed below whether parsing succeeded or not.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    result = avfilter_graph_parse_ptr(m_graph.get(), description, &in, &out, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (result >= 0) {
        // Links and formats are settled here; the graph takes no frames before this.
        result = avfilter_graph_config(m_graph.get(), nullptr);
    }
    if (result < 0) {
        return failWith(error, QStringLiteral("The GIF's filters cannot be set up (%1).").arg(errorText(result)));
    }
    return true;
}

bool GifEncoder::drainEncoder(QString* error)
{
    Packet packet(av_packet_alloc());
    if (!packet) {
        return failWith(error, QStringLiteral("There is not enough memory to make the GIF."));
    }
    for (;;) {
        const int received = avcodec_receive_packet(m_encoder.get(), packet.get());
        // EAGAIN means the encoder wants another frame, EOF that it has been flushed; neither is
        // an error, so one loop serves both the running and the final drain.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return failWith(error, QStringLiteral("A GIF frame cannot be encoded (%1).").arg(errorText(received)));
        }
        packet->stream_index = m_stream->index;
        packet->duration = m_centis;
        // Encoder ticks become stream ticks, since avformat_write_header may have replaced the
        // time base asked for in run().
        av_packet_rescale_ts(packet.get(), m_encoder->time_base, m_stream->time_base);
        // av_write_frame leaves the packet with its owner; the next avcodec_receive_packet clears
        // it before filling it again.
        if (const int written = av_write_frame(m_output.get(), packet.get()); written < 0) {
            return failWith(error, QStringLiteral("The GIF cannot be written (%1).").arg(errorText(written)));
        }
    }
}

bool GifEncoder::drainGraph(QString* error)
{
    Frame mapped(av_frame_alloc());
    if (!mapped) {
        return failWith(error, QStringLiteral("There is not enough memory to make the GIF."));
    }
    for (;;) {
        const int got = av_buffersink_get_frame(m_sink, mapped.get());
        // While frames are still being fed this is normally EAGAIN at once, as the palette is not
        // ready. The mapped frames arrive in the drain that follows the end of input.
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
            return true;
        }
        if (got < 0) {
            return failWith(error, QStringLiteral("The GIF's colours cannot be made (%1).").arg(errorText(got)));
        }
        // Timestamps are counted afresh, so they are evenly spaced whatever the graph put on the
        // frame: with 10 hundredths per frame, 0, 10, 20.
        mapped->pts = m_nextPts;
        m_nextPts += m_centis;
        // Clears any picture type left on the frame, so that it does not dictate one to the
        // encoder.
        mapped->pict_type = AV_PICTURE_TYPE_NONE;
        const int sent = avcodec_send_frame(m_encoder.get(), mapped.get());
        // The encoder holds its own reference, so ours is dropped before the result is tested and
        // the frame is empty for the next pull on every path.
        av_frame_unref(mapped.get());
        if (sent < 0) {
            return failWith(error, QStringLiteral("A GIF frame cannot be encoded (%1).").arg(errorText(sent)));
        }
        // Emptied after each frame, so that the next avcodec_send_frame is not turned away with
        // EAGAIN.
        if (!drainEncoder(error)) {
            return false;
        }
    }
}

// `frames` must not be empty, as the first one sets the size; writeDecoded() checks this. The
// order is fixed: encoder opened, stream described, file opened, header, frames, flushes, trailer,
// close.
bool GifEncoder::run(const std::vector<Frame>& frames, int64_t centis, const QString& path, QString* error)
{
    m_centis = centis;
    const int width = frames.front()->width;
    const int height = frames.front()->height;
    if (!buildGraph(width, height, error)) {
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    m_encoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!m_encoder) {
        return failWith(error, QStringLiteral("This system's libavcodec has no GIF encoder."));
    }
    m_encoder->width = width;
    m_encoder->height = height;
    // paletteuse puts out 8-bit palette frames, and the encoder has to be opened for the same
    // layout.
    m_encoder->pix_fmt = AV_PIX_FMT_PAL8;
    m_encoder->time_base = AVRational{1, 100};
    m_encoder->sample_aspect_ratio = AVRational{1, 1};

    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "gif", name.constData()) < 0 || !raw) {
        return failWith(error, QStringLiteral("This system's libavformat cannot write GIF files."));
    }
    m_output.reset(raw);
    // Has to be decided before avcodec_open2, which reads the flag, so the output context is made
    // ahead of opening the encoder.
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER) {
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (const int opened = avcodec_open2(m_encoder.get(), codec, nullptr); opened < 0) {
        return failWith(error, QStringLiteral("The GIF encoder cannot start (%1).").arg(errorText(opened)));
    }
    m_stream = avformat_new_stream(m_output.get(), nullptr);
    // Copied after opening, so that whatever the encoder filled in while opening reaches the
    // muxer.
    if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get()) < 0) {
        return failWith(error, QStringLiteral("There is not enough memory to make the GIF."));
    }
    m_stream->time_base = m_encoder->time_base;
    if (const int opened = avio_open(&m_output->pb, name.constData(), AVIO_FLAG_WRITE); opened < 0) {
        return failWith(error, QStringLiteral("The GIF cannot be created in \"%1\" (%2).")
                                   .arg(QFileInfo(path).absolutePath(), errorText(opened)));
    }
    Dictionary options;
    options.set("loop", "0"); // for ever
    // Gives the last frame the same time as the others before the loop starts again.
    options.set("final_delay", QByteArray::number(qlonglong(centis)).constData());
    if (const int header = avformat_write_header(m_output.get(), &options.dict); header < 0) {
        return failWith(error, QStringLiteral("The GIF cannot be written (%1).").arg(errorText(header)));
    }
    int64_t pts = 0;
    for (const Frame& frame : frames) {
        Frame scaled = converted(frame.get(), width, height);
        if (!scaled) {
            return failWith(error, QStringLiteral("A frame cannot be scaled to %1 × %2.").arg(width).arg(height));
        }
        scaled->pts = pts;
        pts += centis;
        // On success the graph takes over the frame's buffers and leaves `scaled` empty; only the
        // shell is freed at the end of the turn.
        if (const int added = av_buffersrc_add_frame(m_source, scaled.get()); added < 0) {
            return failWith(error, QStringLiteral("The GIF's colours cannot be made (%1).").arg(errorText(added)));
        }
        if (!drainGraph(error)) {
            return false;
        }
    }
    // A null frame marks the end of input. It lets palettegen put out its palette, after which
    // paletteuse can release the frames it kept.
    if (const int closed = av_buffersrc_add_frame(m_source, nullptr); closed < 0) {
        return failWith(error, QStringLiteral("The GIF's colours cannot be made (%1).").arg(errorText(closed)));
    }
    if (!drainGraph(error)) {
        return false;
    }
    // A null frame switches the encoder to flushing; drainEncoder() then runs until EOF.
    avcodec_send_frame(m_encoder.get(), nullptr);
    if (!drainEncoder(error)) {
        return false;
    }
    // The trailer still writes to the file, so it must come before the close.
    if (const int trailer = av_write_trailer(m_output.get()); trailer < 0) {
        return failWith(error, QStringLiteral("The GIF cannot be finished (%1).").arg(errorText(trailer)));
    }
    // Buffered bytes may reach the disk only now, so a full disk can show up here first; checking
    // it keeps a cut-off file from being renamed into place.
    if (const int closed = avio_closep(&m_output->pb); closed < 0) {
        return failWith(error, QStringLiteral("The GIF cannot be saved (%1).").arg(errorText(closed)));
    }
    return true;
}

// Writes `frames` under a temporary name beside `dstPath` and renames it there when whole.
bool writeDecoded(const std::vector<Frame>& frames, double delaySeconds, const QString& dstPath, QString* error)
{
    if (frames.empty()) {
        return failWith(error, QStringLiteral("There are no frames to make a GIF of."));
    }
    if (QDir::isRelativePath(dstPath)) {
        return failWith(error, QStringLiteral("The GIF's path is not absolute: \"%1\".").arg(dstPath));
    }
    // Rounded to the nearest hundredth, never below one: 0.125 s becomes 13, and 0.001 s would be
    // 0 but becomes 1.
    const int64_t centis = std::max<int64_t>(1, std::llround(delaySeconds * 100.0));
    const QFileInfo target(dstPath);
    if (!target.absoluteDir().exists()) {
        return failWith(error, QStringLiteral("The folder \"%1\" does not exist.").arg(target.absolutePath()));
    }
    // Kept in the target's own folder because rename cannot cross file systems.
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!temporary.open()) {
        return failWith(error, QStringLiteral("The GIF cannot be created in \"%1\" (%2).")
                                   .arg(target.absolutePath(), temporary.errorString()));
    }
    // The unique name exists only once open() has made the file. Closing keeps the file on disk,
    // and the encoder opens it again by this path.
    const QString partPath = temporary.fileName();
    temporary.close();
    GifEncoder encoder;
    if (!encoder.run(frames, centis, partPath, error)) {
        return false; // the temporary file removes itself
    }
    // std::rename replaces an existing GIF in one step, where QFile::rename would refuse; until
    // then the old file stays whole.
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(dstPath).constData()) != 0) {
        return failWith(error, QStringLiteral("The GIF cannot be saved as \"%1\".").arg(dstPath));
    }
    // Switched off only after the rename, so a failed rename still removes the partial file.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace

bool AnimoraWriter::writeFiles(const QStringList& framePaths, double delaySeconds, const QString& dstPath,
                               QString* error)
{
    // Every picture is decoded and held in memory before the target is looked at, so one
    // unreadable picture fails the whole call with nothing created on disk.
    std::vector<Frame> frames;
    frames.reserve(framePaths.size());
    for (const QString& path : framePaths) {
        Frame frame = TranscodeDecoder::decodePicture(path);
        if (!frame || frame->width <= 0 || frame->height <= 0) {
            return failWith(error, QStringLiteral("The frame \"%1\" cannot be read.").arg(path));
        }
        frames.push_back(std::move(frame));
    }
    return writeDecoded(frames, delaySeconds, dstPath, error);
}

bool AnimoraWriter::writeFrames(const std::vector<AnimoraRgbaFrame>& input, double delaySeconds, const QString& dstPath,
                                QString* error)
{
    std::vector<Frame> frames;
    frames.reserve(input.size());
    for (const AnimoraRgbaFrame& picture : input) {
        // Rows may carry padding but not be short, and the buffer must hold all of them: 3 × 2
        // pixels need at least 12 bytes a row, and with 16 bytes a row, 32 in all. The product is
        // taken in qsizetype so that large pictures do not overflow int.
        if (picture.width <= 0 || picture.height <= 0 || picture.bytesPerLine < picture.width * 4 ||
            picture.pixels.size() < qsizetype(picture.bytesPerLine) * picture.height) {
            return failWith(error, QStringLiteral("A frame's pixels do not match its size."));
        }
        Frame frame(av_frame_alloc());
        if (!frame) {
            return failWith(error, QStringLiteral("There is not enough memory to make the GIF."));
        }
        frame->format = AV_PIX_FMT_RGBA;
        frame->width = picture.width;
        frame->height = picture.height;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            return failWith(error, QStringLiteral("There is not enough memory to make the GIF."));
        }
        // Copied row by row because FFmpeg may pad its rows for alignment, so linesize can differ
        // from bytesPerLine. Only the width × 4 bytes of pixels are taken; padding on either side
        // is left alone.
        for (int y = 0; y < picture.height; ++y) {
            memcpy(frame->data[0] + qsizetype(y) * frame->linesize[0],
                   picture.pixels.constData() + qsizetype(y) * picture.bytesPerLine, size_t(picture.width) * 4);
        }
        frames.push_back(std::move(frame));
    }
    return writeDecoded(frames, delaySeconds, dstPath, error);
}
