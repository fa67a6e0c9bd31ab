/*
 * Builds libavfilter graphs as text and runs frames through them. Each builder starts from
 * `reset`, creates the sink and any buffer sources by hand, writes a description whose open ends
 * carry fixed labels, and leaves it to `finish` to parse, link and configure the whole. After a
 * builder returns true, frames go in by `push`, `close` marks the end of input, and `pull` hands
 * out results until AVERROR_EOF. The filter contexts kept in members belong to the graph and die
 * with it.
 */
#include "Questrel/TranscodeFilterChain.h"

#include "Questrel/FFmpegHandles.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
}

#include <QStringList>

using QuestrelFF::errorText;
using QuestrelFF::Frame;

namespace {

using InOut = std::unique_ptr<AVFilterInOut, QuestrelFF::Deleter<AVFilterInOut, avfilter_inout_free>>;

// Fixed notation with six decimals, since the result goes into filter options: 2.5 becomes
// "2.500000", with a point whatever the locale and no exponent for small values.
QString number(double value)
{
    return QString::number(value, 'f', 6);
}

// A fraction stays exact in the graph text: 30000/1001 would be rounded as a decimal, and
// timestamps would drift.
QString rational(AVRational value)
{
    return QStringLiteral("%1/%2").arg(value.num).arg(value.den);
}

// Labels the graph text uses for the pads the chain connects itself.
const char* const kIn = "vlm_in";
const char* const kOut = "vlm_out";
const char* const kSubtitles = "vlm_s";

// Puts a new entry in front of the list `next` and takes that list over. On failure the list is
// freed here, so a caller may overwrite its head with the result and simply return.
AVFilterInOut* pad(const char* name, AVFilterContext* context, AVFilterInOut* next)
{
    AVFilterInOut* entry = avfilter_inout_alloc();
    if (!entry) {
        avfilter_inout_free(&next);
        return nullptr;
    }
    // The entry needs a name of its own on FFmpeg's heap, because avfilter_inout_free frees it
    // along with the entry.
    entry->name = av_strdup(name);
    entry->filter_ctx = context;
    entry->pad_idx = 0;
    entry->next = next;
    return entry;
}

} // namespace

TranscodeFilterChain::TranscodeFilterChain() = default;
TranscodeFilterChain::~TranscodeFilterChain() = default;

// Freeing the graph frees its filters too, so the three context pointers must be cleared with it.
// `isBuilt` and `hasSubtitleCanvas` answer from those pointers.
void TranscodeFilterChain::reset()
{
    m_graph.reset();
    m_source = nullptr;
    m_sink = nullptr;
    m_subtitleSource = nullptr;
    m_generated = false;
    m_ended = false;
    m_closed = false;
}

// The description grows from left to right. With no filters, no subtitles, one overlay at 10,20,
// rate 25/1 and 1280x720 yuv420p it reads
// "[vlm_in]null[vlm_m0];[vlm_m0][vlm_o0]overlay=x=10:y=20:eof_action=repeat,fps=fps=25/1,scale=w=1280:h=720,setsar=1,format=pix_fmts=yuv420p[vlm_out]".
bool TranscodeFilterChain::buildVideo(const AVFrame* first, AVRational timeBase, AVRational frameRate,
                                      const QString& filters, const std::vector<Overlay>& overlays, int width,
                                      int height, AVRational outputRate, const QString& pixelFormat, QString* error,
                                      bool subtitleCanvas)
{
    reset();
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph) {
        *error = QStringLiteral("There is not enough memory to convert the file.");
        return false;
    }
    // A source that does not state its pixel shape has 0 as numerator here; its pixels are then
    // taken as square.
    const AVRational aspect = first->sample_aspect_ratio.num > 0 ? first->sample_aspect_ratio : AVRational{1, 1};
    QString args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4:pixel_aspect=%5")
                       .arg(first->width)
                       .arg(first->height)
                       .arg(first->format)
                       .arg(rational(timeBase), rational(aspect));
    // An unknown rate is left out of the arguments, not passed as 0.
    if (frameRate.num > 0 && frameRate.den > 0) {
        args += QStringLiteral(":frame_rate=") + rational(frameRate);
    }
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args.toUtf8().constData(),
                                     nullptr, m_graph.get()) < 0) {
        *error = QStringLiteral("The picture of the source cannot be filtered.");
        return false;
    }
    QString description = QStringLiteral("[%1]").arg(QLatin1String(kIn));
    // The canvas source shares the size and time base of the decoded frames, so equal pts mean the
    // same moment on both inputs.
    if (subtitleCanvas) {
        // Before the edits, where the subtitle's coordinates are the decoded picture's.
        const QString canvasArgs = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4:pixel_aspect=1/1")
                                       .arg(first->width)
                                       .arg(first->height)
                                       .arg(int(AV_PIX_FMT_RGB32))
                                       .arg(rational(timeBase));
        if (avfilter_graph_create_filter(&m_subtitleSource, avfilter_get_by_name("buffer"), "subtitles",
                                         canvasArgs.toUtf8().constData(), nullptr, m_graph.get()) < 0) {
            *error = QStringLiteral("The subtitles cannot be laid over the video.");
            return false;
        }
        // Of overlay's two inputs the first label is the picture below and the second the one on
        // top. Once the canvas input has ended, eof_action=pass lets the video through unchanged.
        // The closing comma joins this to the filters that follow.
        description += QStringLiteral("[%1]overlay=eof_action=pass:format=auto,").arg(QLatin1String(kSubtitles));
    }
    // A label must be followed by a filter, so an empty chain becomes "null", which passes frames
    // on untouched.
    description += filters.isEmpty() ? QStringLiteral("null") : filters;
    // Each overlay picture is pushed once and closed; overlay repeats the last picture it got.
    std::vector<AVFilterContext*> pictures;
    // `pictures` keeps the order of `overlays`: the index ties a source to its label here and in
    // `finish`, and to its picture in the loop that feeds it.
    for (size_t i = 0; i < overlays.size(); ++i) {
        const AVFrame* picture = overlays[i].picture;
        const QString pictureArgs = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/25:pixel_aspect=1/1")
                                        .arg(picture->width)
                                        .arg(picture->height)
                                        .arg(picture->format);
        AVFilterContext* source = nullptr;
        const QByteArray name = QStringLiteral("overlay%1").arg(i).toUtf8();
        if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), name.constData(),
                                         pictureArgs.toUtf8().constData(), nullptr, m_graph.get()) < 0) {
            *error = QStringLiteral("The watermark picture cannot be laid over the video.");
            return false;
        }
        pictures.push_back(source);
        // Ends the chain so far at [vlm_m0] and starts a new one from it, so overlay 1 is laid on
        // the result of overlay 0 and later pictures cover earlier ones. The label [vlm_o0] must
        // match the name `finish` gives the source.
        description += QStringLiteral("[vlm_m%1];[vlm_m%1][vlm_o%1]overlay=x=%2:y=%3:eof_action=repeat")
                           .arg(i)
                           .arg(overlays[i].x)
                           .arg(overlays[i].y);
    }
    // The chain normally ends at the output size already; then the scale passes frames through,
    // and otherwise it converts size and pixel format in one step.
    // A player shows the source's own frames: without an output rate no frame is added or dropped.
    if (outputRate.num > 0 && outputRate.den > 0) {
        description += QStringLiteral(",fps=fps=") + rational(outputRate);
    }
    // setsar comes after scale because scale adjusts the pixel aspect to keep the displayed shape;
    // the output is to have square pixels.
    description += QStringLiteral(",scale=w=%1:h=%2,setsar=1,format=pix_fmts=%3[%4]")
                       .arg(width)
                       .arg(height)
                       .arg(pixelFormat, QLatin1String(kOut));
    if (avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     m_graph.get()) < 0) {
        *error = QStringLiteral("The picture of the source cannot be filtered.");
        return false;
    }
    if (!finish(description, m_source, pictures, error)) {
        return false;
    }
    // Sources take frames only once the graph is configured.
    for (size_t i = 0; i < pictures.size(); ++i) {
        // The clone shares the pixels but has its own pts, and the source may take its references
        // while the caller's frame stays as it was.
        Frame copy(av_frame_clone(overlays[i].picture));
        if (!copy) {
            *error = QStringLiteral("There is not enough memory to convert the file.");
            return false;
        }
        copy->pts = 0;
        // One picture at 0 and the end at tick 1 of the 1/25 time base, 0.04 s; from there
        // eof_action=repeat holds the picture for the rest of the video.
        if (av_buffersrc_add_frame(pictures[i], copy.get()) < 0 || av_buffersrc_close(pictures[i], 1, 0) < 0) {
            *error = QStringLiteral("The watermark picture cannot be laid over the video.");
            return false;
        }
    }
    return true;
}

// The color filter produces the frames and ends by itself: 2 seconds at 25/1 give 50 frames. No
// source is created, so there is nothing to push and `pull` can start at once.
bool TranscodeFilterChain::buildBlack(int width, int height, AVRational outputRate, double seconds,
                                      const QString& pixelFormat, QString* error)
{
    reset();
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph || avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                                 m_graph.get()) < 0) {
        *error = QStringLiteral("There is not enough memory to convert the file.");
        return false;
    }
    m_generated = true;
    const QString description = QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4,setsar=1,format=pix_fmts=%5[%6]")
                                    .arg(width)
                                    .arg(height)
                                    .arg(rational(outputRate), number(seconds), pixelFormat, QLatin1String(kOut));
    return finish(description, nullptr, {}, error);
}

// The same pattern as `buildVideo` with a single chain, for example
// "[vlm_in]anull,aformat=sample_fmts=fltp:sample_rates=48000:channel_layouts=stereo[vlm_out]".
// aformat only states what is wanted; configuring the graph inserts the resampler where the sound
// differs.
bool TranscodeFilterChain::buildAudio(const AVFrame* first, AVRational timeBase, const QString& filters,
                                      const QString& sampleFormat, int sampleRate, const QString& layout, int frameSize,
                                      QString* error)
{
    reset();
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph) {
        *error = QStringLiteral("There is not enough memory to convert the file.");
        return false;
    }
    QString args = QStringLiteral("time_base=%1:sample_rate=%2:sample_fmt=%3")
                       .arg(rational(timeBase))
                       .arg(first->sample_rate)
                       .arg(QLatin1String(av_get_sample_fmt_name(AVSampleFormat(first->format))));
    // A layout of unspecified order knows only how many channels it has, so it is passed as a
    // count, such as ":channels=2"; others go by name.
    if (first->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        args += QStringLiteral(":channels=%1").arg(first->ch_layout.nb_channels);
    } else {
        args += QStringLiteral(":channel_layout=") + layoutName(first->ch_layout);
    }
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "in", args.toUtf8().constData(),
                                     nullptr, m_graph.get()) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                     m_graph.get()) < 0) {
        *error = QStringLiteral("The sound of the source cannot be filtered.");
        return false;
    }
    const QString description =
        QStringLiteral("[%1]%2,aformat=sample_fmts=%3:sample_rates=%4:channel_layouts=%5[%6]")
            .arg(QLatin1String(kIn), filters.isEmpty() ? QStringLiteral("anull") : filters, sampleFormat)
            .arg(sampleRate)
            .arg(layout, QLatin1String(kOut));
    if (!finish(description, m_source, {}, error)) {
        return false;
    }
    // Must follow `finish`: the size is set on the sink's input link, which exists only after
    // parsing. With 0 the frames keep the sizes the filters give them.
    if (frameSize > 0) {
        av_buffersink_set_frame_size(m_sink, unsigned(frameSize));
    }
    return true;
}

// anullsrc runs without end, so atrim is what stops it: 2 seconds at 48000 Hz are 96000 samples
// per channel.
bool TranscodeFilterChain::buildSilence(double seconds, const QString& sampleFormat, int sampleRate,
                                        const QString& layout, int frameSize, QString* error)
{
    reset();
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph || avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                                 m_graph.get()) < 0) {
        *error = QStringLiteral("There is not enough memory to convert the file.");
        return false;
    }
    m_generated = true;
    // %1 and %2 each stand twice in the text, so the generator already runs at the rate and layout
    // that aformat asks for.
    const QString description =
        QStringLiteral("anullsrc=r=%1:cl=%2,atrim=duration=%3,aformat=sample_fmts=%4:sample_rates=%1:"
                       "channel_layouts=%2[%5]")
            .arg(sampleRate)
            .arg(layout, number(seconds), sampleFormat, QLatin1String(kOut));
    if (!finish(description, nullptr, {}, error)) {
        return false;
    }
    if (frameSize > 0) {
        av_buffersink_set_frame_size(m_sink, unsigned(frameSize));
    }
    return true;
}

// Sources and sink must already be in `m_graph`. `source` is null for generators, whose text has
// no open input. The parser pairs entries with the text by label, so every open label needs an
// entry of the same name.
bool TranscodeFilterChain::finish(const QString& description, AVFilterContext* source,
                                  const std::vector<AVFilterContext*>& extra, QString* error)
{
    AVFilterInOut* outputs = nullptr; // the graph text's open inputs, fed by our sources
    // Counts down because `pad` adds at the front: two pictures are visited as 1, 0 and end up
    // listed as 0, 1. With none, the loop does not run.
    for (size_t i = extra.size(); i-- > 0;) {
        const QByteArray name = QStringLiteral("vlm_o%1").arg(i).toUtf8();
        outputs = pad(name.constData(), extra[i], outputs);
        if (!outputs) {
            *error = QStringLiteral("There is not enough memory to convert the file.");
            return false;
        }
    }
    if (m_subtitleSource) {
        outputs = pad(kSubtitles, m_subtitleSource, outputs);
        if (!outputs) {
            *error = QStringLiteral("There is not enough memory to convert the file.");
            return false;
        }
    }
    if (source) {
        outputs = pad(kIn, source, outputs);
        if (!outputs) {
            *error = QStringLiteral("There is not enough memory to convert the file.");
            return false;
        }
    }
    // Holds the list of sources so that it is freed if the sink's entry cannot be allocated.
    InOut outputsHolder(outputs);
    InOut inputs(pad(kOut, m_sink, nullptr));
    if (!inputs) {
        *error = QStringLiteral("There is not enough memory to convert the file.");
        return false;
    }
    // The parser takes over both lists and leaves in `in` and `out` whatever it did not link, so
    // the holders let go first and the remains are freed after it, whether it succeeded or not.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputsHolder.release();
    int result = avfilter_graph_parse_ptr(m_graph.get(), description.toUtf8().constData(), &in, &out, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    // Parsing only creates and links the filters; configuring checks the links and settles formats
    // and time bases. A wrong option or an impossible format can fail either step, and both end in
    // the same message.
    if (result >= 0) {
        result = avfilter_graph_config(m_graph.get(), nullptr);
    }
    if (result < 0) {
        *error = QStringLiteral("The edits of this file cannot be applied (%1).").arg(errorText(result));
        return false;
    }
    return true;
}

// Needs a graph with a source, so not one for which `isGenerated` is true. The frame's pts count
// in the time base given to the builder.
int TranscodeFilterChain::push(AVFrame* frame)
{
    return av_buffersrc_add_frame(m_source, frame);
}

// Works on a clone, so one canvas can be pushed again and again under new pts without its pixels
// being copied or its own pts changed. Valid only when `hasSubtitleCanvas` is true.
int TranscodeFilterChain::pushSubtitle(const AVFrame* canvas, int64_t pts)
{
    Frame copy(av_frame_clone(canvas));
    if (!copy) {
        return AVERROR(ENOMEM);
    }
    copy->pts = pts;
    return av_buffersrc_add_frame(m_subtitleSource, copy.get());
}

// One `pts` serves both inputs because they share a time base. Frames still inside the graph are
// not dropped; `pull` goes on handing them out until AVERROR_EOF. A generator has no input to
// close and gives 0.
int TranscodeFilterChain::close(int64_t pts)
{
    m_closed = true;
    if (m_subtitleSource) { // the overlay waits for both of its inputs
        av_buffersrc_close(m_subtitleSource, pts, 0);
    }
    return m_source ? av_buffersrc_close(m_source, pts, 0) : 0;
}

// The end is remembered, so later calls answer without asking the sink and `atEnd` turns true.
// AVERROR(EAGAIN) and other errors pass through and leave that state alone.
int TranscodeFilterChain::pull(AVFrame* frame)
{
    if (m_ended) {
        return AVERROR_EOF;
    }
    const int result = av_buffersink_get_frame(m_sink, frame);
    if (result == AVERROR_EOF) {
        m_ended = true;
    }
    return result;
}

// An unknown format has no name in libavutil, and the null it returns becomes an empty string.
QString TranscodeFilterChain::sampleFormatName(int format)
{
    return QString::fromLatin1(av_get_sample_fmt_name(AVSampleFormat(format)));
}

QString TranscodeFilterChain::layoutName(const AVChannelLayout& layout)
{
    // Zeroed first, so a layout that cannot be described gives an empty string; a description
    // longer than the buffer is cut to fit.
    char text[128] = {};
    av_channel_layout_describe(&layout, text, sizeof text);
    return QString::fromLatin1(text);
}

// Can differ from the time base given to the builder: with an output rate of 25/1 the fps filter
// changes it to 1/25. The pts of pulled frames count in this one, and it can be asked only after a
// successful build.
AVRational TranscodeFilterChain::sinkTimeBase() const
{
    return av_buffersink_get_time_base(m_sink);
}
