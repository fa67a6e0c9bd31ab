/*
 * Decodes one bitmap subtitle stream into timed pictures and draws those showing at a given time
 * on a transparent canvas. After setSource, take is fed the packets in reading order and fills the
 * picture list, and canvasAt draws from it; restart follows a seek. The stream and its decoder are
 * found lazily, from the packets themselves. The last canvas is cached with the list indexes it
 * shows, so whatever inserts into or erases from the list must drop both.
 */
#include "Velmora/TranscodeBitmapSubtitles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const double kForever = std::numeric_limits<double>::infinity();
const double kKeepSeconds = 10.0; // pictures that ended this long ago are dropped

// Frees the decoded rectangles on every way out of take, including the early returns.
struct SubtitleHolder {
    AVSubtitle subtitle{};
    ~SubtitleHolder() { avsubtitle_free(&subtitle); }
};

} // namespace

void TranscodeBitmapSubtitles::setSource(AVFormatContext* context, int streamId, int64_t startTime,
                                         const QString& palette)
{
    // The context is kept as a plain pointer and read by later calls, so it must outlive this use.
    m_context = context;
    m_streamId = context ? streamId : -1;
    m_index = -1;
    m_startTime = startTime;
    m_palette = palette;
    m_refused = false;
    // Minus infinity lets the first packet time win the maximum in take, even a negative one.
    m_readSeconds = -std::numeric_limits<double>::infinity();
    m_decoder.reset();
    m_pictures.clear();
    m_shown.clear();
    m_canvas.reset();
}

bool TranscodeBitmapSubtitles::uses(int index)
{
    if (m_streamId < 0 || !m_context || index < 0 || unsigned(index) >= m_context->nb_streams) {
        return false;
    }
    // Once found, the index is final for this source; until then a false answer may turn true on a
    // later call.
    if (m_index >= 0) {
        return index == m_index;
    }
    // Program streams announce some streams only when their first packet comes.
    const AVStream* stream = m_context->streams[index];
    // In a container that numbers its streams, a stream with id 4608 at index 3 is matched by
    // 4608, not by 3.
    const bool containerIds = (m_context->iformat->flags & AVFMT_SHOW_IDS) != 0;
    if ((containerIds ? stream->id : index) != m_streamId || stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) {
        return false;
    }
    m_index = index;
    return true;
}

bool TranscodeBitmapSubtitles::open(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
    if (!codec || !descriptor || !(descriptor->props & AV_CODEC_PROP_BITMAP_SUB)) {
        return false;
    }
    QuestrelFF::CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        return false;
    }
    decoder->pkt_timebase = stream->time_base;
    QuestrelFF::Dictionary options;
    if (!m_palette.isEmpty() && stream->codecpar->codec_id == AV_CODEC_ID_DVD_SUBTITLE &&
        stream->codecpar->extradata_size == 0) { // a disc keeps the colours in its program chain
        options.set("palette", m_palette.toLatin1().constData());
    }
    if (avcodec_open2(decoder.get(), codec, &options.dict) < 0) {
        return false;
    }
    // Stored only after a successful open, so a failure leaves m_decoder null and take marks the
    // stream as refused.
    m_decoder = std::move(decoder);
    return true;
}

void TranscodeBitmapSubtitles::take(const AVPacket* packet)
{
    if (!packet || !m_context || m_streamId < 0 || packet->stream_index < 0 ||
        unsigned(packet->stream_index) >= m_context->nb_streams) {
        return;
    }
    // The time is noted before the stream is checked, so packets of other streams advance it too.
    // Decoding time comes first because it follows reading order, while presentation time can jump
    // ahead. With a time base of 1/90000, a dts of 900000 and a start time of 1400000 give 10 -
    // 1.4 = 8.6 seconds.
    if (const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts; time != AV_NOPTS_VALUE) {
        const double seconds = double(time) * av_q2d(m_context->streams[packet->stream_index]->time_base) -
                               double(m_startTime) / AV_TIME_BASE;
        // Interleaved streams may step back a little; the maximum keeps the value from falling.
        m_readSeconds = std::max(m_readSeconds, seconds);
    }
    if (!uses(packet->stream_index) || m_refused) {
        return;
    }
    const AVStream* stream = m_context->streams[m_index];
    // A refusal is remembered, so the open is not tried again at each packet.
    if (!m_decoder && !open(stream)) {
        m_refused = true;
        return;
    }
    SubtitleHolder holder;
    AVSubtitle& subtitle = holder.subtitle;
    int got = 0;
    if (avcodec_decode_subtitle2(m_decoder.get(), &subtitle, &got, const_cast<AVPacket*>(packet)) < 0 || !got) {
        return;
    }
    double at = 0.0;
    if (packet->pts != AV_NOPTS_VALUE) {
        at = double(packet->pts) * av_q2d(stream->time_base);
    } else if (subtitle.pts != AV_NOPTS_VALUE) {
        at = double(subtitle.pts) / AV_TIME_BASE;
    } else {
        return; // no time to show it at
    }
    at -= double(m_startTime) / AV_TIME_BASE;
    const double start = at + subtitle.start_display_time / 1000.0;
    double end = kForever;
    // Display times are milliseconds after the packet's time: at 12 s, 500 and 3500 give 12.5 to
    // 15.5. UINT32_MAX marks an unknown end; then the packet's duration serves, and failing that
    // the picture stays until a later subtitle ends it.
    if (subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time != UINT32_MAX) {
        end = at + subtitle.end_display_time / 1000.0;
    } else if (packet->duration > 0) {
        end = at + double(packet->duration) * av_q2d(stream->time_base);
    }
    // A new subtitle (or an empty one, which only clears) ends those still shown without an end.
    for (Picture& picture : m_pictures) {
        // Pictures with the same start are left alone, so they show together.
        if (std::isinf(picture.end) && picture.start < start) {
            picture.end = start;
        }
    }
    Picture picture;
    picture.start = start;
    picture.end = end;
    picture.width = m_decoder->width;
    picture.height = m_decoder->height;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        if (rect->type != SUBTITLE_BITMAP || rect->w <= 0 || rect->h <= 0 || !rect->data[0] || !rect->data[1]) {
            continue;
        }
        Bitmap bitmap;
        bitmap.x = rect->x;
        bitmap.y = rect->y;
        bitmap.width = rect->w;
        bitmap.height = rect->h;
        bitmap.pixels.resize(size_t(rect->w) * size_t(rect->h));
        const auto* palette = reinterpret_cast<const uint32_t*>(rect->data[1]);
        // An index beyond the palette becomes 0, a transparent pixel, instead of reading past the
        // colours.
        const int colours = std::clamp(rect->nb_colors, 0, 256);
        for (int y = 0; y < rect->h; ++y) {
            const uint8_t* line = rect->data[0] + ptrdiff_t(y) * rect->linesize[0];
            for (int x = 0; x < rect->w; ++x) {
                bitmap.pixels[size_t(y) * size_t(rect->w) + size_t(x)] = line[x] < colours ? palette[line[x]] : 0;
            }
        }
        picture.bitmaps.push_back(std::move(bitmap));
    }
    // An empty subtitle has done its work by now: the loop above ended the open pictures.
    if (picture.bitmaps.empty() || !(picture.end > picture.start)) {
        return;
    }
    // Inserting after equal starts keeps decoding order, so the later picture is drawn on top.
    const auto place = std::upper_bound(m_pictures.begin(), m_pictures.end(), picture.start,
                                        [](double value, const Picture& p) { return value < p.start; });
    m_pictures.insert(place, std::move(picture));
    m_shown.clear(); // indexes moved
    m_canvas.reset();
}

void TranscodeBitmapSubtitles::restart()
{
    m_readSeconds = -std::numeric_limits<double>::infinity();
    // Flushing drops half-built subtitles from before the seek; the decoder and the stream index
    // stay valid.
    if (m_decoder) {
        avcodec_flush_buffers(m_decoder.get());
    }
    m_pictures.clear();
    m_shown.clear();
    m_canvas.reset();
}

const AVFrame* TranscodeBitmapSubtitles::canvasAt(double seconds, int width, int height)
{
    const size_t before = m_pictures.size();
    m_pictures.erase(std::remove_if(m_pictures.begin(), m_pictures.end(),
                                    [&](const Picture& p) { return p.end < seconds - kKeepSeconds; }),
                     m_pictures.end());
    if (m_pictures.size() != before) {
        m_shown.clear(); // indexes moved
        m_canvas.reset();
    }
    std::vector<size_t> shown;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        // The end is exclusive, so a picture ended at 14 by its successor does not overlap it at
        // 14.
        if (m_pictures[i].start <= seconds && seconds < m_pictures[i].end) {
            shown.push_back(i);
        }
    }
    // The canvas is tested too, because an empty m_shown also describes the state after a reset.
    // Blank canvases are reused like others.
    if (m_canvas && shown == m_shown && m_canvas->width == width && m_canvas->height == height) {
        return m_canvas.get();
    }
    // A new frame each time: the filter graph may still hold the previous one.
    QuestrelFF::Frame canvas(av_frame_alloc());
    if (!canvas) {
        return nullptr;
    }
    canvas->format = AV_PIX_FMT_RGB32;
    canvas->width = width;
    canvas->height = height;
    canvas->sample_aspect_ratio = {1, 1};
    if (av_frame_get_buffer(canvas.get(), 0) < 0) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        // Cleared row by row because a row's stride may be wider than its pixels.
        std::memset(canvas->data[0] + ptrdiff_t(y) * canvas->linesize[0], 0, size_t(width) * 4);
    }
    for (const size_t index : shown) {
        const Picture& picture = m_pictures[index];
        // A 720-wide subtitle picture on a 1440-wide canvas gives sx = 2, so a bitmap at x 100 and
        // 200 wide covers 200 to 600.
        const double sx = picture.width > 0 ? double(width) / picture.width : 1.0;
        const double sy = picture.height > 0 ? double(height) / picture.height : 1.0;
        for (const Bitmap& bitmap : picture.bitmaps) {
            // Placed and sized for this canvas (nearest pixel), clipped to it.
            const int x0 = int(std::lround(bitmap.x * sx));
            const int y0 = int(std::lround(bitmap.y * sy));
            // Both edges are rounded, not the width, so bitmaps that touch still touch after
            // scaling.
            const int x1 = int(std::lround((bitmap.x + bitmap.width) * sx));
            const int y1 = int(std::lround((bitmap.y + bitmap.height) * sy));
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
                auto* line = reinterpret_cast<uint32_t*>(canvas->data[0] + ptrdiff_t(y) * canvas->linesize[0]);
                // Counted from the unclipped y0, so a part cut off at the top is skipped, not
                // squeezed. The 64-bit product avoids overflow.
                const int row = std::min(bitmap.height - 1, int(int64_t(y - y0) * bitmap.height / (y1 - y0)));
                const uint32_t* from = bitmap.pixels.data() + size_t(row) * size_t(bitmap.width);
                for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
                    const int column = std::min(bitmap.width - 1, int(int64_t(x - x0) * bitmap.width / (x1 - x0)));
                    // The top byte is alpha. Fully transparent pixels leave what an earlier bitmap
                    // drew; others replace it without blending.
                    if (const uint32_t pixel = from[column]; pixel >> 24) {
                        line[x] = pixel;
                    }
                }
            }
        }
    }
    m_canvas = std::move(canvas);
    m_shown = std::move(shown);
    return m_canvas.get();
}
