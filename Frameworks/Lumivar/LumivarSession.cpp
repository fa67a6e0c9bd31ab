#include "Lumivar/LumivarSession.h"

#include "Lumivar/LumivarAudioRing.h"
#include "Lumivar/LumivarBitmapSubtitles.h"
#include "Lumivar/LumivarGeometry.h"
#include "Lumivar/LumivarPictureScaler.h"
#include "Lumivar/LumivarSource.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVEditGraph.h"
#include "Questrel/TranscodeDvdInput.h"
#include "Questrel/TranscodeFilterChain.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

#include <cmath>
#include <deque>
#include <limits>

using namespace std::chrono_literals;
using QuestrelFF::Frame;
using QuestrelFF::Packet;

namespace {

// Bounds of the queues: enough to ride over a slow packet, small enough that a seek throws
// little away and a paused 1080p session holds a few dozen megabytes at most.
constexpr size_t kPacketQueue = 96;
constexpr size_t kFrameQueue = 4;
constexpr double kAudioRingSeconds = 0.5;
constexpr auto kWait = 20ms;
// How far past a segment's end the demuxer reads before the next segment: reordered pictures and
// interleaved sound of the segment's last moment may come that late.
constexpr double kReadPast = 0.5;
constexpr double kReadPastMost = 3.0;
constexpr size_t kDecodedKept = 8; // decoded pictures waiting for the edited ones the graph makes of them
// A subtitle on screen where reading starts began before it, often before the key frame the
// picture is read from: the subtitle stream is read from this much earlier (subtitles stay up a
// few seconds at most).
constexpr double kSubtitlesBefore = 7.0;

// The source's picture upright and with square pixels, nothing of the item's edits.
std::shared_ptr<const IM_MediaItem> uprightCopy(const IM_MediaItem& item)
{
    auto upright = item.copy();
    const tagRECT full{0, 0, item.width(), item.height()};
    upright->setCropRect(&full);
    const tagRotationData none;
    upright->setRotation(&none);
    *upright->effect() = tagEffectData();
    upright->setIsNoSubtitle(true);
    upright->setBUse2Dto3D(false);
    return upright;
}

} // namespace

struct LumivarSession::PacketItem {
    enum class Kind { Data, Begin, End, Final };
    Kind kind = Kind::Data;
    Packet packet;
    size_t segment = 0;
    double start = 0.0; // source seconds the segment plays from
    double end = 0.0;
    std::shared_ptr<LumivarBitmapSubtitles> subtitles; // of the segment a begin mark opens (null: none)
};

LumivarSession::LumivarSession(LumivarSource* source, Config config, uint64_t id,
                               std::shared_ptr<DisplaySizes> displays)
    : m_source(source), m_config(std::move(config)), m_id(id), m_displays(std::move(displays)), m_frames(kFrameQueue)
{
    m_hasVideo = m_config.video && m_source->videoStream() >= 0;
    const bool replaced = m_config.replacementAudio && m_config.replacementAudio->audioDecoder();
    m_sourceAudio = m_config.audio && !replaced && m_source->audioStream() >= 0;
    m_hasAudio = m_sourceAudio || (m_config.audio && replaced);
    m_videoPackets = std::make_unique<LumivarQueue<PacketItem>>(kPacketQueue);
    m_audioPackets = std::make_unique<LumivarQueue<PacketItem>>(kPacketQueue);
    const int bytesPerSample = av_get_bytes_per_sample(av_get_sample_fmt(m_config.sampleFormat.toUtf8().constData()));
    m_audio = std::make_shared<LumivarAudioRing>(
        qsizetype(kAudioRingSeconds * m_config.sampleRate * m_config.channels * std::max(1, bytesPerSample)));
    if (m_hasVideo) {
        m_subtitleStreamId = QVEditGraph::bitmapSubtitleStreamId(*m_config.edits->item);
        m_subtitlePalette = TranscodeDvdInput::subtitlePalette(m_source->disc());
    } else {
        m_videoDone = true;
    }
    if (!m_hasAudio) {
        m_audio->finish();
    }
}

LumivarSession::~LumivarSession()
{
    stop();
}

void LumivarSession::start()
{
    m_source->setCancel(&m_stop);
    const auto& segments = m_config.timeline.segments();
    if (m_hasVideo || m_sourceAudio) {
        std::vector<Span> spans;
        for (size_t k = m_config.startSegment; k < segments.size(); ++k) {
            spans.push_back(
                {k, k == m_config.startSegment ? m_config.startSource : segments[k].start, segments[k].end});
        }
        m_demuxThread = std::thread(&LumivarSession::demux, this, m_source, m_hasVideo ? m_source->videoStream() : -1,
                                    m_sourceAudio ? m_source->audioStream() : -1, std::move(spans));
    }
    if (m_hasVideo) {
        m_videoThread = std::thread(&LumivarSession::decodeVideo, this);
    }
    if (m_hasAudio && !m_sourceAudio) {
        // The replacement plays in play-timeline time, from here to the timeline's end, as the
        // conversion lays it under the output from its start.
        LumivarSource* replacement = m_config.replacementAudio;
        replacement->setCancel(&m_stop);
        const double from = m_config.startSegment < segments.size()
                                ? m_config.timeline.joinedOf(m_config.startSegment, m_config.startSource)
                                : m_config.timeline.length();
        m_replacementThread = std::thread(&LumivarSession::demux, this, replacement, -1, replacement->audioStream(),
                                          std::vector<Span>{{0, from, m_config.timeline.length()}});
        m_audioThread = std::thread(&LumivarSession::decodeAudio, this, replacement);
    } else if (m_hasAudio) {
        m_audioThread = std::thread(&LumivarSession::decodeAudio, this, m_source);
    }
}

void LumivarSession::stop()
{
    m_stop = true;
    m_videoPackets->close();
    m_audioPackets->close();
    m_frames.close();
    m_audio->close();
    for (std::thread* thread : {&m_demuxThread, &m_replacementThread, &m_videoThread, &m_audioThread}) {
        if (thread->joinable()) {
            thread->join();
        }
    }
    m_source->setCancel(nullptr);
    if (m_config.replacementAudio) {
        m_config.replacementAudio->setCancel(nullptr);
    }
}

QString LumivarSession::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void LumivarSession::fail(const QString& sentence)
{
    {
        std::lock_guard lock(m_errorMutex);
        if (!m_error.isEmpty()) {
            return;
        }
        m_error = sentence;
    }
    IM_Logger::share().logError("LumivarSession %llu: %s", static_cast<unsigned long long>(m_id),
                                qUtf8Printable(sentence));
}

template <class T> bool LumivarSession::pushUntilStopped(LumivarQueue<T>& queue, T& item)
{
    while (!m_stop) {
        if (queue.push(item, kWait)) {
            return true;
        }
    }
    return false;
}

void LumivarSession::demux(LumivarSource* from, int videoIndex, int audioIndex, std::vector<Span> spans)
{
    AVFormatContext* format = from->format();
    std::vector<LumivarQueue<PacketItem>*> queues;
    if (videoIndex >= 0) {
        queues.push_back(m_videoPackets.get());
    }
    if (audioIndex >= 0) {
        queues.push_back(m_audioPackets.get());
    }
    const bool withSubtitles = videoIndex >= 0 && from == m_source && m_subtitleStreamId >= 0;
    std::shared_ptr<LumivarBitmapSubtitles> subtitles; // of the span being read
    auto send = [&](LumivarQueue<PacketItem>& queue, PacketItem& item) {
        if (queue.push(item, 0ms)) {
            return true;
        }
        // Pictures waiting for their subtitles must not wait for a reader that waits for them.
        if (subtitles) {
            subtitles->setReaderWaiting(true);
        }
        const bool sent = pushUntilStopped(queue, item);
        if (subtitles) {
            subtitles->setReaderWaiting(false);
        }
        return sent;
    };
    auto mark = [&](PacketItem::Kind kind, size_t segment, double start, double end) {
        for (auto* queue : queues) {
            PacketItem item;
            item.kind = kind;
            item.segment = segment;
            item.start = start;
            item.end = end;
            if (kind == PacketItem::Kind::Begin && queue == m_videoPackets.get()) {
                item.subtitles = subtitles;
            }
            if (!send(*queue, item)) {
                return false;
            }
        }
        return true;
    };
    Packet packet(av_packet_alloc());
    if (!packet) {
        fail(QStringLiteral("There is not enough memory to play the file."));
        mark(PacketItem::Kind::Final, 0, 0, 0);
        return;
    }
    for (const Span& span : spans) {
        if (m_stop) {
            break;
        }
        const size_t k = span.segment;
        const double start = span.start;
        const double end = span.end;
        double subtitlesTakenTo = -std::numeric_limits<double>::infinity();
        if (withSubtitles) {
            subtitles = std::make_shared<LumivarBitmapSubtitles>(format, m_subtitleStreamId, from->startTime(),
                                                                 m_subtitlePalette);
            subtitlesTakenTo = readSubtitlesBefore(from, videoIndex, *subtitles, start);
        }
        const double seekTo = std::max(0.0, start - from->seekLead());
        const int64_t target = int64_t((seekTo + from->startTime()) * AV_TIME_BASE);
        if (const int sought = avformat_seek_file(format, -1, INT64_MIN, target, target, 0); sought < 0 && seekTo > 0) {
            IM_Logger::share().logError("LumivarSession: seeking to %.3f s failed (%s)", seekTo,
                                        qUtf8Printable(QuestrelFF::errorText(sought)));
        }
        if (!mark(PacketItem::Kind::Begin, k, start, end)) {
            return;
        }
        bool videoPast = videoIndex < 0;
        bool audioPast = audioIndex < 0;
        while (!m_stop) {
            const int read = av_read_frame(format, packet.get());
            if (read == AVERROR(EAGAIN)) {
                continue;
            }
            if (read < 0) {
                if (read != AVERROR_EOF && !m_stop) {
                    IM_Logger::share().logError("LumivarSession: reading stopped (%s)",
                                                qUtf8Printable(QuestrelFF::errorText(read)));
                }
                break;
            }
            const int index = packet->stream_index;
            const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (index != videoIndex && index != audioIndex) {
                // The subtitle is decoded here; what was read before the span's start is known already.
                if (subtitles && subtitles->uses(index)) {
                    const double t = stamp != AV_NOPTS_VALUE
                                         ? stamp * av_q2d(format->streams[index]->time_base) - from->startTime()
                                         : subtitlesTakenTo;
                    if (t >= subtitlesTakenTo && t < end + kReadPast) {
                        subtitles->take(packet.get());
                    }
                }
                av_packet_unref(packet.get());
                continue;
            }
            if (subtitles) {
                subtitles->take(packet.get()); // how far reading got
            }
            if (stamp != AV_NOPTS_VALUE) {
                const double t = stamp * av_q2d(format->streams[index]->time_base) - from->startTime();
                if (t >= end + kReadPast) {
                    (index == videoIndex ? videoPast : audioPast) = true;
                    av_packet_unref(packet.get());
                    if ((videoPast && audioPast) || t >= end + kReadPastMost) {
                        break;
                    }
                    continue;
                }
            }
            PacketItem item;
            item.packet.reset(av_packet_alloc());
            if (!item.packet) {
                fail(QStringLiteral("There is not enough memory to play the file."));
                break;
            }
            av_packet_move_ref(item.packet.get(), packet.get());
            item.segment = k;
            if (!send(index == videoIndex ? *m_videoPackets : *m_audioPackets, item)) {
                return;
            }
        }
        if (subtitles) {
            subtitles->setReadingEnded();
            subtitles.reset();
        }
        if (!mark(PacketItem::Kind::End, k, start, end)) {
            return;
        }
    }
    mark(PacketItem::Kind::Final, 0, 0, 0);
}

double LumivarSession::readSubtitlesBefore(LumivarSource* from, int videoIndex, LumivarBitmapSubtitles& subtitles,
                                           double start)
{
    const double none = -std::numeric_limits<double>::infinity();
    if (start <= 0.0) {
        return none; // the span's own reading sees all of them
    }
    AVFormatContext* format = from->format();
    const int64_t target = int64_t((std::max(0.0, start - kSubtitlesBefore) + from->startTime()) * AV_TIME_BASE);
    if (const int sought = avformat_seek_file(format, -1, INT64_MIN, target, target, 0); sought < 0) {
        IM_Logger::share().logError("LumivarSession: the subtitles before %.3f s cannot be read (%s)", start,
                                    qUtf8Printable(QuestrelFF::errorText(sought)));
        return none;
    }
    // The picture is read too (not decoded), for its times: the subtitle may have no packet for
    // long, and is stored up to the lead after the pictures it is shown on.
    const double lead = TranscodeDvdInput::subtitleLeadSeconds(format);
    std::vector<AVDiscard> discards;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        discards.push_back(format->streams[i]->discard);
        if (int(i) != videoIndex && !subtitles.uses(int(i))) {
            format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    Packet packet(av_packet_alloc());
    while (packet && !m_stop) {
        const int read = av_read_frame(format, packet.get());
        if (read == AVERROR(EAGAIN)) {
            continue;
        }
        if (read < 0) {
            break; // the end: every subtitle before the start has been seen
        }
        const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        const double t = stamp != AV_NOPTS_VALUE
                             ? stamp * av_q2d(format->streams[packet->stream_index]->time_base) - from->startTime()
                             : none;
        const bool subtitle = subtitles.uses(packet->stream_index);
        // Only the subtitles before the start, so what reading has got to stays the span's own.
        if (subtitle && t < start) {
            subtitles.take(packet.get());
        }
        av_packet_unref(packet.get());
        if (!subtitle && t >= start + lead) {
            break;
        }
    }
    for (size_t i = 0; i < discards.size() && i < format->nb_streams; ++i) {
        format->streams[i]->discard = discards[i];
    }
    return start;
}

bool LumivarSession::runDecoder(LumivarQueue<PacketItem>& packets, TranscodeDecoder& decoder, const AVStream* stream,
                                const Stage& stage)
{
    Frame frame(av_frame_alloc());
    if (!frame) {
        fail(QStringLiteral("There is not enough memory to play the file."));
        return false;
    }
    auto receive = [&]() -> bool {
        while (decoder.receive(frame.get()) >= 0) { // source time from the container's first timestamp
            const bool goOn = stage.frame(frame.get(), frame->pts * av_q2d(stream->time_base));
            av_frame_unref(frame.get());
            if (!goOn) {
                return false;
            }
        }
        return !m_stop;
    };
    while (!m_stop) {
        std::optional<PacketItem> item = packets.pop(kWait);
        if (!item) {
            if (stage.idle && !stage.idle()) {
                return false;
            }
            continue;
        }
        switch (item->kind) {
        case PacketItem::Kind::Final:
            return true;
        case PacketItem::Kind::Begin:
            decoder.flush(); // nothing of an earlier session or segment
            stage.begin(*item);
            break;
        case PacketItem::Kind::Data:
            while (decoder.submit(item->packet.get()) == AVERROR(EAGAIN)) {
                if (!receive()) {
                    return false;
                }
            }
            if (!receive()) {
                return false;
            }
            break;
        case PacketItem::Kind::End:
            decoder.submit(nullptr);
            if (!receive() || !stage.end()) {
                return false;
            }
            break;
        }
    }
    return false;
}

void LumivarSession::decodeVideo()
{
    const AVStream* stream = m_source->format()->streams[m_source->videoStream()];
    const AVRational timeBase = stream->time_base;
    const double frameDuration = m_source->frameDuration();
    const IM_MediaItem& item = *m_config.edits->item;
    const std::shared_ptr<const IM_MediaItem> upright = m_config.dual ? uprightCopy(item) : nullptr;
    const QSize uprightSize =
        item.width() > 0 && item.height() > 0 ? QSize(item.width() & ~1, item.height() & ~1) : m_source->displaySize();
    const QString pictureFormat = QString::fromLatin1(LumivarEditGraph::kPictureFormat);
    TranscodeFilterChain edited;
    TranscodeFilterChain original;
    std::shared_ptr<const LumivarEdits> built; // what `edited` was built with
    QString editError;
    LumivarPictureScaler outputScaler;
    LumivarPictureScaler originalScaler;
    bool failed = false;
    size_t segment = 0;
    double segmentEnd = 0.0;
    double keepFrom = 0.0; // source seconds: the first frame kept starts here
    std::deque<std::shared_ptr<const AVFrame>> originals;
    // A decoded picture and the subtitle canvas laid under it (null: none).
    struct Decoded {
        std::shared_ptr<const AVFrame> picture;
        std::shared_ptr<const AVFrame> subtitle;
    };
    std::deque<Decoded> decodedKept;
    std::shared_ptr<LumivarBitmapSubtitles> subtitles; // of the segment (null: none)
    // Pictures whose subtitles may not have been read yet, with their source times.
    std::deque<std::pair<Frame, double>> held;
    Frame out(av_frame_alloc());
    if (!out) {
        fail(QStringLiteral("There is not enough memory to play the file."));
        failed = true;
    }

    // The decoded picture an edited one was made of: the one of its time.
    auto decodedOf = [&](double sourceTime) -> Decoded {
        while (!decodedKept.empty() &&
               decodedKept.front().picture->pts * av_q2d(timeBase) < sourceTime - frameDuration / 2) {
            decodedKept.pop_front();
        }
        if (decodedKept.empty() ||
            std::abs(decodedKept.front().picture->pts * av_q2d(timeBase) - sourceTime) > frameDuration / 2) {
            return {};
        }
        return decodedKept.front();
    };
    auto emitFrames = [&]() -> bool {
        while (!failed && edited.pull(out.get()) >= 0) {
            LumivarVideoFrame result;
            result.session = m_id;
            result.sourceTime = out->pts * av_q2d(edited.sinkTimeBase());
            result.time = m_config.timeline.joinedOf(segment, result.sourceTime);
            result.duration = frameDuration;
            result.outputPicture = LumivarVideoFrame::keep(out.get());
            const Decoded decoded = decodedOf(result.sourceTime);
            result.decodedPicture = decoded.picture;
            result.subtitlePicture = decoded.subtitle;
            result.subtitleStreamId = subtitles ? m_subtitleStreamId : -1;
            result.edits = built;
            result.editError = editError;
            if (m_config.dual && original.isBuilt()) {
                while (original.pull(out.get()) >= 0) {
                    originals.push_back(LumivarVideoFrame::keep(out.get()));
                }
                if (!originals.empty()) {
                    result.originalPicture = std::move(originals.front());
                    originals.pop_front();
                }
            }
            QSize outputView;
            QSize originalView;
            {
                std::lock_guard lock(m_displays->mutex);
                outputView = m_displays->output;
                originalView = m_displays->original;
            }
            // The one scaling of the picture: straight to its place in the view.
            result.outputDisplay = outputScaler.scaled(
                result.outputPicture.get(), LumivarGeometry::fittedRect(result.outputSize(), outputView).size());
            if (result.originalPicture) {
                result.originalDisplay =
                    originalScaler.scaled(result.originalPicture.get(),
                                          LumivarGeometry::fittedRect(result.originalSize(), originalView).size());
            }
            if (!pushUntilStopped(m_frames, result)) {
                return false;
            }
        }
        return !m_stop;
    };

    auto build = [&](const AVFrame* first) {
        // The cut of the segment is the graph's own trim, as in the conversion.
        const TrimSection cut(std::max(0.0, keepFrom), segmentEnd - std::max(0.0, keepFrom));
        built = LumivarEditGraph::build(edited, m_config.edits, m_config.lastGood, first, timeBase,
                                        m_source->frameRate(), cut, subtitles != nullptr, &editError);
        if (!built) {
            fail(editError);
            failed = true;
            return;
        }
        if (upright) {
            QVEditGraphOptions plain;
            plain.pixelFormat = pictureFormat;
            QString error;
            if (!original.buildVideo(first, timeBase, m_source->frameRate(), QVEditGraph::videoFilter(*upright, plain),
                                     {}, uprightSize.width(), uprightSize.height(), AVRational{0, 0}, pictureFormat,
                                     &error)) {
                fail(error);
                original.reset();
            }
        }
    };

    // The frame on screen at the segment's start is the last one starting at or before it,
    // whatever grid the stream's times lie on (a start that is not zero, a variable rate): the
    // frames before the start wait here, one at a time, until a later one shows which it is.
    double segmentStart = 0.0;
    bool keeping = false; // the first frame of the segment has been kept
    Frame waiting;
    double waitingTime = 0.0;

    // Takes one frame of the segment into the edits; false when the session is to end.
    auto keep = [&](AVFrame* decoded, double t) -> bool {
        if (!edited.isBuilt()) {
            // The graph's trim starts just before the first frame kept.
            keepFrom = std::max(0.0, t - std::min(frameDuration / 4, 1e-3));
            build(decoded);
            if (failed) {
                return true;
            }
        }
        if (original.isBuilt()) {
            Frame copy(av_frame_clone(decoded));
            if (copy && original.push(copy.get()) < 0) {
                original.reset();
            }
        }
        // The subtitle lies under the picture before every edit, as the conversion burns it in.
        std::shared_ptr<const AVFrame> canvas;
        if (subtitles) {
            canvas = subtitles->canvasAt(t, decoded->width, decoded->height);
            if (!canvas) {
                fail(QStringLiteral("There is not enough memory to play the file."));
                failed = true;
                return true;
            }
            if (edited.pushSubtitle(canvas.get(), decoded->pts) < 0) {
                av_frame_unref(decoded); // the overlay would wait for a subtitle that never comes
                return emitFrames();
            }
        }
        if (Frame copy(av_frame_clone(decoded)); copy) {
            decodedKept.push_back({LumivarVideoFrame::keep(copy.get()), canvas});
            if (decodedKept.size() > kDecodedKept) {
                decodedKept.pop_front();
            }
        }
        edited.push(decoded); // takes the references; a refused frame is dropped by the caller
        return emitFrames();
    };
    // The held pictures whose subtitles are known (`all`: every one), in order.
    auto release = [&](bool all) -> bool {
        while (!held.empty() && (all || subtitles->knows(held.front().second))) {
            const auto [picture, t] = std::move(held.front());
            held.pop_front();
            if (!keep(picture.get(), t)) {
                return false;
            }
        }
        return true;
    };
    // Takes one frame of the segment, once the subtitles shown on it have been read.
    auto offer = [&](AVFrame* decoded, double t) -> bool {
        if (!subtitles) {
            return keep(decoded, t);
        }
        Frame picture(av_frame_alloc());
        if (!picture) {
            fail(QStringLiteral("There is not enough memory to play the file."));
            failed = true;
            return true;
        }
        av_frame_move_ref(picture.get(), decoded);
        held.emplace_back(std::move(picture), t);
        return release(false);
    };
    // The frame that waited, as the one on screen at the start.
    auto keepWaiting = [&]() -> bool {
        keeping = true;
        if (!waiting) {
            return true;
        }
        Frame first = std::move(waiting);
        return offer(first.get(), waitingTime);
    };

    Stage stage;
    stage.begin = [&](const PacketItem& item) {
        segment = item.segment;
        segmentEnd = item.end;
        segmentStart = item.start;
        keeping = false;
        waiting.reset();
        keepFrom = 0.0;
        edited.reset();
        original.reset();
        originals.clear();
        decodedKept.clear();
        held.clear();
        subtitles = item.subtitles;
    };
    stage.frame = [&](AVFrame* decoded, double t) -> bool {
        if (failed || t >= segmentEnd) {
            return true; // past the segment
        }
        if (!keeping) {
            if (t <= segmentStart + 1e-6) {
                // Perhaps the one on screen at the start: it waits in place of an earlier one.
                waiting.reset(av_frame_clone(decoded));
                waitingTime = t;
                return true;
            }
            if (!keepWaiting()) {
                return false;
            }
            if (failed) {
                return true;
            }
        }
        return offer(decoded, t);
    };
    stage.end = [&]() -> bool {
        if (!keeping && !failed && !keepWaiting()) {
            return false;
        }
        if (!release(true)) {
            return false;
        }
        if (!edited.isBuilt()) {
            return true;
        }
        const int64_t endPts = int64_t(segmentEnd / av_q2d(timeBase));
        edited.close(endPts);
        if (original.isBuilt()) {
            original.close(endPts);
        }
        return emitFrames();
    };
    stage.idle = [&]() { return failed || held.empty() || release(false); };
    if (runDecoder(*m_videoPackets, *m_source->videoDecoder(), stream, stage)) {
        m_videoDone = true;
    }
}

void LumivarSession::decodeAudio(LumivarSource* from)
{
    const AVStream* stream = from->format()->streams[from->audioStream()];
    const AVRational timeBase = stream->time_base;
    const int bytesPerFrame =
        m_config.channels *
        std::max(1, av_get_bytes_per_sample(av_get_sample_fmt(m_config.sampleFormat.toUtf8().constData())));
    TranscodeFilterChain chain;
    bool failed = false;
    double segmentStart = 0.0;
    double segmentEnd = 0.0;
    Frame out(av_frame_alloc());
    if (!out) {
        fail(QStringLiteral("There is not enough memory to play the file."));
        failed = true;
    }
    auto write = [&](const char* data, qsizetype size) {
        while (!m_stop) {
            if (m_audio->write(data, size, kWait)) {
                return true;
            }
        }
        return false;
    };
    auto drain = [&]() -> bool {
        while (!failed && chain.isBuilt() && chain.pull(out.get()) >= 0) {
            const bool written =
                write(reinterpret_cast<const char*>(out->data[0]), qsizetype(out->nb_samples) * bytesPerFrame);
            av_frame_unref(out.get());
            if (!written) {
                return false;
            }
        }
        return !m_stop;
    };

    Stage stage;
    stage.begin = [&](const PacketItem& item) {
        segmentStart = item.start;
        segmentEnd = item.end;
        chain.reset();
    };
    stage.frame = [&](AVFrame* decoded, double t) -> bool {
        const double seconds = double(decoded->nb_samples) / std::max(1, decoded->sample_rate);
        if (failed || t >= segmentEnd || t + seconds < segmentStart) {
            return true;
        }
        if (!chain.isBuilt()) {
            // The engine's own sound edits: the cut, the resampling that starts the sound with the
            // picture, the volume, and the padding that ends both together. A replacement sound's
            // times are the play timeline's, as the conversion lays it under the output.
            const TrimSection cut(segmentStart, segmentEnd - segmentStart);
            QVEditGraphOptions options;
            options.section = &cut;
            options.inputSampleRate = decoded->sample_rate;
            QString error;
            if (!chain.buildAudio(
                    decoded, timeBase,
                    QVEditGraph::audioFilter(*m_config.edits->item, options, m_config.sampleRate, m_config.channels),
                    m_config.sampleFormat, m_config.sampleRate, m_config.channelLayout, 0, &error)) {
                fail(error);
                failed = true;
                return true;
            }
        }
        chain.push(decoded);
        return drain();
    };
    stage.end = [&]() -> bool {
        if (chain.isBuilt()) {
            chain.close(int64_t(segmentEnd / av_q2d(timeBase)));
            return drain();
        }
        if (segmentEnd <= segmentStart) {
            return true;
        }
        // No sound in the segment: silence as long as it, so the sound stays on time.
        const QByteArray silence(qsizetype(m_config.sampleRate / 10) * bytesPerFrame,
                                 m_config.sampleFormat == QStringLiteral("u8") ? char(0x80) : char(0));
        for (qsizetype left = qsizetype((segmentEnd - segmentStart) * m_config.sampleRate) * bytesPerFrame; left > 0;
             left -= silence.size()) {
            if (!write(silence.constData(), std::min(left, silence.size()))) {
                return false;
            }
        }
        return true;
    };
    if (runDecoder(*m_audioPackets, *from->audioDecoder(), stream, stage)) {
        m_audio->finish();
    }
}
