#include "Velmora/TranscodePipeline.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/FFmpegHandles.h"
#include "Questrel/QVContainerTable.h"
#include "Questrel/QVDvdTitleStream.h"
#include "Questrel/QVEditGraph.h"
#include "Velmora/ConvertJobCheck.h"
#include "Velmora/ConvertJobPaths.h"
#include "Velmora/TranscodeBitmapSubtitles.h"
#include "Velmora/TranscodeControl.h"
#include "Velmora/TranscodeDvdInput.h"
#include "Velmora/TranscodeFilterChain.h"
#include "Velmora/TranscodeOutput.h"
#include "Velmora/TranscodeWriteBehind.h"
#include "Velmora/VelmoraEncoders.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libavutil/spherical.h>
#include <libavutil/stereo3d.h>
}

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace QuestrelFF;

namespace {

using BufferRef = std::unique_ptr<AVBufferRef, Deleter<AVBufferRef, av_buffer_unref>>;

const double kPumpLeadSeconds = 0.5; // generated streams run this far ahead of the decoded ones
const double kResetSeconds = 0.25;   // a chain's first output this far before its section start reset its time
const double kShortSeconds = 2.0;    // streams ending this far apart are unlike in length, not merely interleaved
const double kCutShortSeconds = 0.5; // every stream ending this far before its section: the file was cut short
// A forward jump this large between two packets of a stream format that allows discontinuities
// (transport and program streams) holds no media: it is closed up, never filled.
const int64_t kJumpLimit = 5 * int64_t(AV_TIME_BASE);

QString noMemory()
{
    return QStringLiteral("There is not enough memory to convert the file.");
}

QString writeError(int code)
{
    if (code == AVERROR(ENOSPC)) {
        return QStringLiteral("There is not enough disk space to write the output file.");
    }
    return QStringLiteral("The output file could not be written (%1).").arg(errorText(code));
}

// One input file of the job, open for the whole run.
struct SourceInput {
    std::unique_ptr<QVDvdTitleStream> disc; // a DVD title's bytes; outlives the context reading them
    FormatContext context;
    int videoIndex = -1;
    std::vector<int> audioIndexes; // one per requested track
    int64_t startTime = 0;         // AV_TIME_BASE units
    bool readAnything = false;
    double readTo = 0.0; // source seconds where the packets read so far end
    // Timestamp jumps closed up in what has been read of this section, AV_TIME_BASE units: the
    // amount taken off every later packet, and where the last packet lay after that.
    int64_t jumpOffset = 0;
    int64_t lastTime = AV_NOPTS_VALUE;
};

// Where a stream id of the job points: AVStream::id when the container numbers its streams,
// else the index; -1 the best stream of that kind.
int streamIndexForId(AVFormatContext* context, int id, AVMediaType type)
{
    if (id < 0) {
        const int best = av_find_best_stream(context, type, -1, -1, nullptr, 0);
        if (best >= 0 && (context->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            for (unsigned i = 0; i < context->nb_streams; ++i) {
                const AVStream* stream = context->streams[i];
                if (stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                    return int(i);
                }
            }
            return -1;
        }
        return best;
    }
    const bool containerIds = (context->iformat->flags & AVFMT_SHOW_IDS) != 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if ((containerIds ? stream->id : int(i)) == id) {
            return stream->codecpar->codec_type == type ? int(i) : -1;
        }
    }
    return -1;
}

AVRational snappedRate(double rate)
{
    static const AVRational kNtsc[] = {{24000, 1001}, {30000, 1001}, {60000, 1001}};
    for (const AVRational& ntsc : kNtsc) {
        if (std::fabs(rate - av_q2d(ntsc)) < 0.005) {
            return ntsc;
        }
    }
    return av_d2q(rate, 100000);
}

QString layoutText(const AVChannelLayout& layout)
{
    char text[128] = {};
    av_channel_layout_describe(&layout, text, sizeof text);
    return QString::fromLatin1(text);
}

// The subtitles filter times the events of a track of the file it renders by the packets' own
// times, which count from the file's start time, while the frames reach the chain counted from 0:
// shifting the frames around that step shows each line when its picture is shown.
QString shiftedForOwnSubtitles(const QString& chain, const QString& sourcePath, int64_t startTime)
{
    const QString step =
        QStringLiteral("subtitles=filename=") + QVEditGraph::escapeFilterValue(sourcePath) + QLatin1Char(':');
    if (startTime == 0) {
        return chain;
    }
    const QString shift = QStringLiteral("(%1/%2)/TB").arg(startTime).arg(AV_TIME_BASE);
    QString result = chain;
    for (qsizetype from = 0;;) {
        const qsizetype begin = result.indexOf(step, from);
        if (begin < 0) {
            return result;
        }
        if (begin > 0 && !QStringLiteral(",;]").contains(result.at(begin - 1))) {
            from = begin + 1;
            continue;
        }
        qsizetype end = begin;
        while (end < result.size() && !QStringLiteral(",;[").contains(result.at(end))) {
            end += result.at(end) == QLatin1Char('\\') ? 2 : 1; // escaped characters belong to the step
        }
        end = std::min(end, result.size());
        const QString before = QStringLiteral("setpts=PTS+") + shift + QLatin1Char(',');
        const QString after = QStringLiteral(",setpts=PTS-") + shift;
        result.insert(end, after);
        result.insert(begin, before);
        from = end + before.size() + after.size();
    }
}

// One output stream and what feeds it.
struct Lane {
    bool video = false;
    AVStream* stream = nullptr;
    CodecContext encoder; // null when packets are copied
    bool copy = false;
    bool replacement = false;         // fed by the replacement sound for the whole output
    double written = 0.0;             // output seconds muxed
    double fed = 0.0;                 // output seconds handed to the encoder or muxer
    int64_t nextPts = AV_NOPTS_VALUE; // encoder time base: audio the next sample, video the last pts
    int64_t lastDts = AV_NOPTS_VALUE; // copied packets, stream time base
    int64_t copyShift = 0;
    bool shiftChosen = false;
    // Per source and section.
    int inputIndex = -1; // stream of the current source; -1: generated
    CodecContext decoder;
    TranscodeFilterChain chain;
    TranscodeFilterChain feeder;        // whole frames for the encoder, across sections
    bool inputDone = false;             // no more frames of the section go into the chain
    int64_t pushedEnd = AV_NOPTS_VALUE; // input time base: where the frames pushed so far end
    int64_t sectionEnd = 0;             // input time base
    double origin = -1.0;               // source seconds that output time `base` stands for; < 0: not yet known
    int64_t packetsIn = 0;              // given to the decoder, this source
    double readEnd = -1.0;              // source seconds where this section's packets of the stream end
    int64_t framesOut = 0;              // that it gave back
};

// A text subtitle track: kept as an output stream, exported as SubRip, or both.
struct SubtitleLane {
    AVStream* stream = nullptr; // in the output; null when only exported
    size_t entry = SIZE_MAX;    // the kept entry, the same position in every source's list; SIZE_MAX: none
    CodecContext encoder;       // null when the packets are copied
    QString language;
    std::unique_ptr<TranscodeOutput> exported; // the .srt beside the output, under a temporary name
    QString exportPath;                        // its final name
    QString exportStem;                        // that name without ".srt" and a number making it free
    AVStream* exportStream = nullptr;
    CodecContext exportEncoder;
    // Per source.
    FormatContext external; // a subtitle file of its own; null: the source's demuxer
    int inputIndex = -1;
    CodecContext decoder;
    CodecContext bridge; // a copied track's encoder for a source whose track has another codec
};

struct ReplacementInput {
    FormatContext context;
    int index = -1;
    CodecContext decoder;
    int64_t startTicks = 0; // stream time base
    bool ended = false;     // demuxer and decoder drained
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
        if (check() && openSources() && setUpOutput() && convert()) {
            return TranscodePipeline::Result::Succeeded;
        }
        if (m_control.cancelled) {
            return TranscodePipeline::Result::Cancelled;
        }
        *error = m_error.isEmpty() ? QStringLiteral("The conversion failed.") : m_error;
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

    // Everything that can be refused without touching a file.
    bool check()
    {
        if (const QString why = ConvertJobCheck::refusal(m_job); !why.isEmpty()) {
            return fail(why);
        }
        m_format = av_guess_format(m_job.muxer.toUtf8().constData(), nullptr, nullptr);
        return true;
    }

    bool openSources()
    {
        for (const ConvertJobSource& job : m_job.sources) {
            SourceInput source;
            QString openError;
            source.context = TranscodeDvdInput::open(job, &m_interrupt, &source.disc, &openError);
            if (!source.context) {
                return fail(openError);
            }
            if (avformat_find_stream_info(source.context.get(), nullptr) < 0) {
                return fail(
                    QStringLiteral("The streams of \"%1\" could not be read.").arg(QFileInfo(job.path).fileName()));
            }
            AVFormatContext* context = source.context.get();
            TranscodeDvdInput::addChapters(context, job);
            source.startTime = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
            source.videoIndex = streamIndexForId(context, job.videoStreamId, AVMEDIA_TYPE_VIDEO);
            if (job.audioStreamIds.empty()) {
                const int best = streamIndexForId(context, -1, AVMEDIA_TYPE_AUDIO);
                if (best >= 0) {
                    source.audioIndexes.push_back(best);
                }
            }
            for (const int id : job.audioStreamIds) {
                const int index = streamIndexForId(context, id, AVMEDIA_TYPE_AUDIO);
                if (index < 0) {
                    return fail(QStringLiteral("The chosen sound track of \"%1\" is missing.")
                                    .arg(QFileInfo(job.path).fileName()));
                }
                source.audioIndexes.push_back(index);
            }
            m_sources.push_back(std::move(source));
        }
        // Sections in output order; a source without any is converted whole.
        for (size_t i = 0; i < m_job.sources.size(); ++i) {
            std::vector<ConvertJobSection> sections = m_job.sources[i].sections;
            if (sections.empty()) {
                double length = m_job.sources[i].length;
                const AVFormatContext* context = m_sources[i].context.get();
                if (length <= 0.0 && context->duration > 0) {
                    length = double(context->duration) / AV_TIME_BASE;
                }
                if (length <= 0.0) {
                    return fail(QStringLiteral("The length of \"%1\" is not known.")
                                    .arg(QFileInfo(m_job.sources[i].path).fileName()));
                }
                sections.push_back({0.0, length, {}, {}});
            }
            for (const ConvertJobSection& section : sections) {
                m_totalLength += section.length();
            }
            m_sections.push_back(std::move(sections));
        }
        if (!m_job.replacementAudioPath.isEmpty() && !m_job.audioEncoder.isEmpty()) {
            QString openError;
            m_replacement.context = openInput(m_job.replacementAudioPath, &m_interrupt, nullptr, &openError);
            if (!m_replacement.context) {
                return fail(openError);
            }
            if (avformat_find_stream_info(m_replacement.context.get(), nullptr) < 0 ||
                (m_replacement.index = streamIndexForId(m_replacement.context.get(), -1, AVMEDIA_TYPE_AUDIO)) < 0) {
                return fail(QStringLiteral("The replacement sound file has no sound to use."));
            }
        }
        return true;
    }

    // First stream of that kind among the sources (output defaults are taken from it).
    const AVStream* firstStream(bool video, size_t track = 0) const
    {
        for (const SourceInput& source : m_sources) {
            if (video && source.videoIndex >= 0) {
                return source.context->streams[source.videoIndex];
            }
            if (!video && track < source.audioIndexes.size()) {
                return source.context->streams[source.audioIndexes[track]];
            }
        }
        return nullptr;
    }

    bool allSources(bool video)
    {
        for (size_t i = 0; i < m_sources.size(); ++i) {
            if (video ? !m_job.sources[i].copyVideo : !m_job.sources[i].copyAudio) {
                return false;
            }
        }
        return true;
    }

    // Streams copied from several sources must agree, or the output would be broken.
    bool copyable(const AVStream* first, bool video, size_t track)
    {
        if (!first) {
            return false;
        }
        for (const SourceInput& source : m_sources) {
            const int index =
                video ? source.videoIndex : (track < source.audioIndexes.size() ? source.audioIndexes[track] : -1);
            if (index < 0) {
                return false;
            }
            const AVCodecParameters* a = first->codecpar;
            const AVCodecParameters* b = source.context->streams[index]->codecpar;
            if (a->codec_id != b->codec_id || a->width != b->width || a->height != b->height ||
                a->sample_rate != b->sample_rate || a->ch_layout.nb_channels != b->ch_layout.nb_channels ||
                a->extradata_size != b->extradata_size ||
                (a->extradata_size > 0 && memcmp(a->extradata, b->extradata, size_t(a->extradata_size)) != 0)) {
                return false;
            }
        }
        return true;
    }

    bool addCopiedStream(const AVStream* input, bool video)
    {
        if (avformat_query_codec(m_format, input->codecpar->codec_id, FF_COMPLIANCE_NORMAL) == 0) {
            return fail(QStringLiteral("The %1 codec %2 of the source cannot be copied into a %3 file.")
                            .arg(video ? QStringLiteral("video") : QStringLiteral("sound"),
                                 QString::fromUtf8(avcodec_get_name(input->codecpar->codec_id)), m_job.muxer));
        }
        auto lane = std::make_unique<Lane>();
        lane->video = video;
        lane->copy = true;
        lane->stream = avformat_new_stream(m_output.context, nullptr);
        if (!lane->stream || avcodec_parameters_copy(lane->stream->codecpar, input->codecpar) < 0) {
            return fail(noMemory());
        }
        lane->stream->codecpar->codec_tag = 0;
        lane->stream->time_base = input->time_base;
        lane->stream->sample_aspect_ratio = input->sample_aspect_ratio;
        m_lanes.push_back(std::move(lane));
        return true;
    }

    bool setUpOutput()
    {
        if (avformat_alloc_output_context2(&m_output.context, m_format, nullptr, nullptr) < 0) {
            return fail(QStringLiteral("The output container \"%1\" is not available.").arg(m_job.muxer));
        }
        // A copy request implies the part, also when no encoder is named for it.
        const bool wantVideo = (!m_job.videoEncoder.isEmpty() || allSources(true)) && firstStream(true);
        if (wantVideo) {
            const AVStream* first = firstStream(true);
            if (allSources(true) && copyable(first, true, 0)) {
                if (!addCopiedStream(first, true)) {
                    return false;
                }
            } else if (!addVideoEncoder(first)) {
                return false;
            }
        }
        if (!m_job.audioEncoder.isEmpty() || (allSources(false) && !m_replacement.context)) {
            size_t tracks = 0;
            for (const SourceInput& source : m_sources) {
                tracks = std::max(tracks, source.audioIndexes.size());
            }
            if (m_replacement.context) {
                tracks = 1;
            }
            for (size_t track = 0; track < tracks; ++track) {
                const AVStream* first = m_replacement.context ? m_replacement.context->streams[m_replacement.index]
                                                              : firstStream(false, track);
                if (!m_replacement.context && allSources(false) && copyable(first, false, track)) {
                    if (!addCopiedStream(first, false)) {
                        return false;
                    }
                } else if (!addAudioEncoder(first)) {
                    return false;
                }
                Lane& lane = *m_lanes.back();
                lane.replacement = m_replacement.context != nullptr;
                if (const AVDictionaryEntry* language = av_dict_get(first->metadata, "language", nullptr, 0)) {
                    av_dict_set(&lane.stream->metadata, "language", language->value, 0);
                }
            }
        }
        if (m_lanes.empty()) {
            return fail(QStringLiteral("The source files have no stream the output format can take."));
        }
        if (!addSubtitles()) {
            return false;
        }
        addVrSideData();
        addMetadataAndChapters();
        if (!addArtwork()) {
            return false;
        }
        return writeHeader();
    }

    static bool isTextSubtitle(const AVStream* stream)
    {
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream->codecpar->codec_id);
        return stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && descriptor &&
               (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
    }

    // Where kept subtitle `entry` of source `sourceIndex` is read: the source's own demuxer, or a
    // file of its own opened into `external`. -1 when there is no such text track.
    int subtitleInput(size_t sourceIndex, const ConvertJobSubtitle& entry, FormatContext* external)
    {
        AVFormatContext* context = m_sources[sourceIndex].context.get();
        if (!entry.path.isEmpty() &&
            ConvertJobPaths::resolved(entry.path) != ConvertJobPaths::resolved(m_job.sources[sourceIndex].path)) {
            QString ignored;
            *external = openInput(entry.path, &m_interrupt, nullptr, &ignored);
            if (!*external || avformat_find_stream_info(external->get(), nullptr) < 0) {
                external->reset();
                return -1;
            }
            context = external->get();
        }
        const int index = entry.streamId >= 0 ? streamIndexForId(context, entry.streamId, AVMEDIA_TYPE_SUBTITLE)
                                              : av_find_best_stream(context, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
        return index >= 0 && isTextSubtitle(context->streams[index]) ? index : -1;
    }

    // The ASS header text encoders need: the track's own, else a plain default.
    static QByteArray subtitleHeader(const AVCodecContext* decoder)
    {
        if (decoder && decoder->subtitle_header && decoder->subtitle_header_size > 0) {
            return QByteArray(reinterpret_cast<const char*>(decoder->subtitle_header), decoder->subtitle_header_size);
        }
        return QByteArrayLiteral(
            "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n[V4+ Styles]\r\n"
            "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
            "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
            "MarginL, MarginR, MarginV, Encoding\r\nStyle: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,"
            "100,0,0,1,1,0,2,10,10,10,0\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
            "MarginV, Effect, Text\r\n");
    }

    CodecContext openSubtitleEncoder(const char* name, const QByteArray& header, bool globalHeader)
    {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        CodecContext encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!encoder) {
            fail(QStringLiteral("The subtitle encoder \"%1\" is not available.").arg(QLatin1String(name)));
            return nullptr;
        }
        encoder->time_base = {1, 1000};
        encoder->subtitle_header = static_cast<uint8_t*>(av_mallocz(size_t(header.size()) + 1));
        if (!encoder->subtitle_header) {
            fail(noMemory());
            return nullptr;
        }
        memcpy(encoder->subtitle_header, header.constData(), size_t(header.size()));
        encoder->subtitle_header_size = int(header.size());
        if (globalHeader) {
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        const int opened = avcodec_open2(encoder.get(), codec, nullptr);
        if (opened < 0) {
            fail(QStringLiteral("The subtitle encoder \"%1\" could not be opened (%2).")
                     .arg(QLatin1String(name), errorText(opened)));
            return nullptr;
        }
        return encoder;
    }

    // Kept tracks from the first source's list (merged sources fill them by position), then the
    // SubRip files beside the output.
    bool addSubtitles()
    {
        std::vector<std::pair<const AVStream*, QByteArray>> tracks; // first source's stream, its header
        std::vector<FormatContext> keepOpen;
        const bool keep = !m_job.subtitleEncoder.isEmpty();
        const auto headerOf = [&](const AVStream* stream) {
            const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
            CodecContext decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
            if (decoder && avcodec_parameters_to_context(decoder.get(), stream->codecpar) >= 0 &&
                avcodec_open2(decoder.get(), codec, nullptr) >= 0) {
                return subtitleHeader(decoder.get());
            }
            return subtitleHeader(nullptr);
        };
        if (keep) {
            const std::vector<ConvertJobSubtitle>& entries = m_job.sources.front().keptSubtitles;
            for (size_t e = 0; e < entries.size(); ++e) {
                const ConvertJobSubtitle& entry = entries[e];
                FormatContext external;
                const int index = subtitleInput(0, entry, &external);
                if (index < 0) {
                    continue; // bitmap or missing tracks are not carried as text
                }
                AVFormatContext* context = external ? external.get() : m_sources.front().context.get();
                const AVStream* stream = context->streams[index];
                auto lane = std::make_unique<SubtitleLane>();
                lane->entry = e;
                lane->language = entry.language;
                if (lane->language.isEmpty()) {
                    if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "language", nullptr, 0)) {
                        lane->language = QString::fromUtf8(tag->value);
                    }
                }
                const QByteArray header = headerOf(stream);
                const AVCodec* wanted = avcodec_find_encoder_by_name(m_job.subtitleEncoder.toUtf8().constData());
                lane->stream = avformat_new_stream(m_output.context, nullptr);
                if (!lane->stream) {
                    return fail(noMemory());
                }
                if (wanted && wanted->id == stream->codecpar->codec_id) { // same codec: the packets are copied
                    if (avcodec_parameters_copy(lane->stream->codecpar, stream->codecpar) < 0) {
                        return fail(noMemory());
                    }
                    lane->stream->codecpar->codec_tag = 0;
                } else {
                    lane->encoder = openSubtitleEncoder(m_job.subtitleEncoder.toUtf8().constData(), header,
                                                        m_format->flags & AVFMT_GLOBALHEADER);
                    if (!lane->encoder ||
                        avcodec_parameters_from_context(lane->stream->codecpar, lane->encoder.get()) < 0) {
                        return fail(noMemory());
                    }
                }
                lane->stream->time_base = {1, 1000};
                if (!lane->language.isEmpty()) {
                    av_dict_set(&lane->stream->metadata, "language", lane->language.toUtf8().constData(), 0);
                }
                tracks.emplace_back(stream, header);
                keepOpen.push_back(std::move(external));
                m_subtitles.push_back(std::move(lane));
            }
        }
        if (!m_job.exportSubtitles) {
            return true;
        }
        if (m_subtitles.empty()) { // nothing kept: every text track of the first source
            AVFormatContext* context = m_sources.front().context.get();
            for (unsigned i = 0; i < context->nb_streams; ++i) {
                if (!isTextSubtitle(context->streams[i])) {
                    continue;
                }
                auto lane = std::make_unique<SubtitleLane>();
                if (const AVDictionaryEntry* tag = av_dict_get(context->streams[i]->metadata, "language", nullptr, 0)) {
                    lane->language = QString::fromUtf8(tag->value);
                }
                lane->inputIndex = int(i);
                tracks.emplace_back(context->streams[i], headerOf(context->streams[i]));
                m_subtitles.push_back(std::move(lane));
            }
        }
        const QFileInfo output(m_job.outputFile);
        const QString base = output.dir().filePath(output.completeBaseName());
        static const QRegularExpression kLanguage(QStringLiteral("^[a-z]{2,3}$"));
        for (size_t i = 0; i < m_subtitles.size(); ++i) {
            SubtitleLane& lane = *m_subtitles[i];
            // A tag is only a language when it looks like one: anything else could leave the folder.
            lane.exportStem =
                base + (kLanguage.match(lane.language).hasMatch() ? QLatin1Char('.') + lane.language : QString());
            lane.exportPath = freeExportName(lane.exportStem);
            m_exportNames << lane.exportPath;
            const QString temporary = ConvertJobPaths::temporaryFor(lane.exportPath);
            lane.exported = std::make_unique<TranscodeOutput>();
            if (avformat_alloc_output_context2(&lane.exported->context, nullptr, "srt", nullptr) < 0) {
                return fail(QStringLiteral("Subtitles cannot be exported on this system."));
            }
            lane.exportEncoder = openSubtitleEncoder("srt", tracks[i].second, false);
            if (!lane.exportEncoder) {
                return false;
            }
            lane.exportStream = avformat_new_stream(lane.exported->context, nullptr);
            if (!lane.exportStream ||
                avcodec_parameters_from_context(lane.exportStream->codecpar, lane.exportEncoder.get()) < 0) {
                return fail(noMemory());
            }
            lane.exportStream->time_base = {1, 1000};
            lane.exported->writer = std::make_unique<TranscodeWriteBehind>(TranscodeWriteBehind::Mode::Direct);
            const int opened = lane.exported->writer->open(temporary);
            if (opened < 0) {
                lane.exported->writer.reset();
                return fail(writeError(opened));
            }
            lane.exported->context->pb = lane.exported->writer->context();
            lane.exported->path = temporary;
            const int header = avformat_write_header(lane.exported->context, nullptr);
            if (header < 0) {
                return fail(writeError(header));
            }
        }
        return true;
    }

    // Every file the job reads or writes besides the exported subtitles.
    QStringList jobPaths() const
    {
        QStringList paths{m_job.outputFile, m_job.temporaryFile, m_job.replacementAudioPath, m_job.artworkPath};
        for (const ConvertJobSource& source : m_job.sources) {
            paths << source.path;
            for (const ConvertJobSubtitle& subtitle : source.keptSubtitles) {
                paths << subtitle.path;
            }
            for (const ConvertJobOverlay& overlay : source.overlays) {
                paths << overlay.imagePath;
            }
        }
        QStringList resolved;
        for (const QString& path : paths) {
            if (!path.isEmpty()) {
                resolved << ConvertJobPaths::resolved(path);
            }
        }
        return resolved;
    }

    // "<stem>.srt", else the first "<stem>.N.srt" that names no file yet: a file of the user's with
    // that name stays as it is.
    QString freeExportName(const QString& stem) const
    {
        const QStringList used = jobPaths();
        for (int n = 0;; ++n) {
            const QString path = stem + (n == 0 ? QString() : QStringLiteral(".%1").arg(n)) + QStringLiteral(".srt");
            const QFileInfo info(path);
            if (!m_exportNames.contains(path) && !info.exists() && !info.isSymLink() &&
                !used.contains(ConvertJobPaths::resolved(path))) {
                return path;
            }
        }
    }

    // Moves a finished export to its name, or to the next free one should a file have appeared there
    // meanwhile; an existing file is never replaced.
    bool placeExport(SubtitleLane& lane)
    {
        const QByteArray from = QFile::encodeName(lane.exported->path);
        struct stat written;
        if (lstat(from.constData(), &written) != 0 || !S_ISREG(written.st_mode)) {
            return false; // not the file written here any more
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray to = QFile::encodeName(lane.exportPath);
            if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
                return true;
            }
            int failure = errno;
            if (failure == EINVAL || failure == ENOSYS) { // a file system without that rename
                if (link(from.constData(), to.constData()) == 0) {
                    unlink(from.constData());
                    return true;
                }
                failure = errno;
                if (failure != EEXIST) { // nor hard links: the name was free a moment ago
                    struct stat existing;
                    if (lstat(to.constData(), &existing) == 0) {
                        failure = EEXIST;
                    } else if (::rename(from.constData(), to.constData()) == 0) {
                        return true;
                    }
                }
            }
            if (failure != EEXIST) {
                return false;
            }
            m_exportNames << lane.exportPath;
            lane.exportPath = freeExportName(lane.exportStem);
        }
        return false;
    }

    // Subtitle tracks of source `sourceIndex`: their inputs and decoders.
    bool openSubtitleDecoders(size_t sourceIndex)
    {
        const ConvertJobSource& job = m_job.sources[sourceIndex];
        for (auto& kept : m_subtitles) {
            SubtitleLane& lane = *kept;
            lane.decoder.reset();
            lane.bridge.reset();
            lane.external.reset();
            if (lane.entry != SIZE_MAX) {
                lane.inputIndex = lane.entry < job.keptSubtitles.size()
                                      ? subtitleInput(sourceIndex, job.keptSubtitles[lane.entry], &lane.external)
                                      : -1;
            } else if (sourceIndex > 0) {
                lane.inputIndex = -1; // exported tracks of an unkept first source only
            }
            if (lane.inputIndex < 0) {
                continue;
            }
            const AVStream* stream = subtitleStream(lane, sourceIndex);
            const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
            if (!codec) {
                lane.inputIndex = -1;
                continue;
            }
            CodecContext decoder(avcodec_alloc_context3(codec));
            if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
                return fail(noMemory());
            }
            decoder->pkt_timebase = stream->time_base;
            if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
                lane.inputIndex = -1;
                continue;
            }
            if (lane.stream && !lane.encoder && stream->codecpar->codec_id != lane.stream->codecpar->codec_id) {
                // Packets of another codec would break the copied track: these are encoded into it.
                const AVCodec* same = avcodec_find_encoder(lane.stream->codecpar->codec_id);
                if (!same) {
                    lane.inputIndex = -1;
                    lane.external.reset();
                    continue;
                }
                lane.bridge = openSubtitleEncoder(same->name, subtitleHeader(decoder.get()),
                                                  m_format->flags & AVFMT_GLOBALHEADER);
                if (!lane.bridge) {
                    return false;
                }
            }
            lane.decoder = std::move(decoder);
        }
        return true;
    }

    const AVStream* subtitleStream(const SubtitleLane& lane, size_t sourceIndex) const
    {
        const AVFormatContext* context = lane.external ? lane.external.get() : m_sources[sourceIndex].context.get();
        return context->streams[lane.inputIndex];
    }

    // One subtitle packet of the section: trimmed to it, moved to output time, copied or encoded
    // into the output and written to the exported file.
    bool takeSubtitle(SubtitleLane& lane, size_t sourceIndex, AVPacket* packet)
    {
        const AVStream* stream = subtitleStream(lane, sourceIndex);
        const int64_t startTime = lane.external ? 0 : m_sources[sourceIndex].startTime;
        if (packet->pts == AV_NOPTS_VALUE) {
            return true;
        }
        const double tb = av_q2d(stream->time_base);
        const double start = double(packet->pts) * tb - double(startTime) / AV_TIME_BASE;
        AVSubtitle subtitle{};
        int got = 0;
        if (lane.decoder && avcodec_decode_subtitle2(lane.decoder.get(), &subtitle, &got, packet) < 0) {
            got = 0;
        }
        double end = start + (packet->duration > 0 ? double(packet->duration) * tb : 0.0);
        if (got && subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time != UINT32_MAX) {
            end = start + subtitle.end_display_time / 1000.0;
        }
        const double from = std::max(start, m_section->start);
        const double to = std::min(end, m_section->end);
        bool ok = true;
        if (to > from) {
            const int64_t outStart = llrint((from - m_section->start + m_base) * 1000.0);
            const int64_t outLength = std::max<int64_t>(1, llrint((to - from) * 1000.0));
            AVCodecContext* encoder = lane.encoder ? lane.encoder.get() : lane.bridge.get();
            if (lane.stream && !encoder) {
                packet->pts = packet->dts = av_rescale_q(outStart, {1, 1000}, lane.stream->time_base);
                packet->duration = av_rescale_q(outLength, {1, 1000}, lane.stream->time_base);
                packet->stream_index = lane.stream->index;
                packet->pos = -1;
                const int written = av_interleaved_write_frame(m_output.context, packet);
                ok = written >= 0 || fail(writeError(written));
            }
            if (ok && got) {
                subtitle.pts = av_rescale_q(outStart, {1, 1000}, AV_TIME_BASE_Q);
                subtitle.start_display_time = 0;
                subtitle.end_display_time = uint32_t(outLength);
                if (lane.stream && encoder) {
                    ok = encodeSubtitle(encoder, &subtitle, m_output.context, lane.stream, outStart, outLength);
                }
                if (ok && lane.exported) {
                    ok = encodeSubtitle(lane.exportEncoder.get(), &subtitle, lane.exported->context, lane.exportStream,
                                        outStart, outLength);
                }
            }
        }
        if (got) {
            avsubtitle_free(&subtitle);
        }
        return ok;
    }

    bool encodeSubtitle(AVCodecContext* encoder, const AVSubtitle* subtitle, AVFormatContext* output, AVStream* stream,
                        int64_t startMs, int64_t lengthMs)
    {
        if (m_subtitleBuffer.empty()) {
            m_subtitleBuffer.resize(1 << 20);
        }
        const int size =
            avcodec_encode_subtitle(encoder, m_subtitleBuffer.data(), int(m_subtitleBuffer.size()), subtitle);
        if (size <= 0) {
            return true; // nothing this encoder can say about it
        }
        Packet packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), size) < 0) {
            return fail(noMemory());
        }
        memcpy(packet->data, m_subtitleBuffer.data(), size_t(size));
        packet->pts = packet->dts = av_rescale_q(startMs, {1, 1000}, stream->time_base);
        packet->duration = av_rescale_q(lengthMs, {1, 1000}, stream->time_base);
        packet->stream_index = stream->index;
        const int written = av_interleaved_write_frame(output, packet.get());
        return written >= 0 || fail(writeError(written));
    }

    // Subtitle files of their own are read whole for each section (they are small).
    bool readExternalSubtitles(size_t sourceIndex)
    {
        for (auto& lane : m_subtitles) {
            if (!lane->external || lane->inputIndex < 0) {
                continue;
            }
            av_seek_frame(lane->external.get(), -1, 0, AVSEEK_FLAG_BACKWARD);
            if (lane->decoder) {
                avcodec_flush_buffers(lane->decoder.get());
            }
            while (av_read_frame(lane->external.get(), m_packet.get()) >= 0) {
                const bool ok =
                    m_packet->stream_index != lane->inputIndex || takeSubtitle(*lane, sourceIndex, m_packet.get());
                av_packet_unref(m_packet.get());
                if (!ok) {
                    return false;
                }
            }
        }
        return true;
    }

    bool finishExports()
    {
        for (auto& lane : m_subtitles) {
            if (!lane->exported) {
                continue;
            }
            if (const int finished = lane->exported->finish(); finished < 0) {
                return fail(writeError(finished));
            }
        }
        return true;
    }

    // The encoder's buffer properties, which the MPEG muxers write into the stream headers.
    static bool copyEncoderSideData(AVStream* stream, const AVCodecContext* encoder)
    {
        for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
            const AVPacketSideData& side = encoder->coded_side_data[i];
            uint8_t* data = av_stream_new_side_data(stream, side.type, side.size);
            if (!data) {
                return false;
            }
            memcpy(data, side.data, side.size);
        }
        return true;
    }

    // A picture of woven fields that is not deinterlaced is coded as fields, in the source's order,
    // so players still know to deinterlace it.
    void keepFields(AVCodecContext* encoder, const AVCodec* codec) const
    {
        const SourceInput& source = m_sources.front();
        if (!m_job.keepFields || source.videoIndex < 0 ||
            (codec->id != AV_CODEC_ID_H264 && codec->id != AV_CODEC_ID_MPEG2VIDEO)) {
            return;
        }
        const AVFieldOrder order = source.context->streams[source.videoIndex]->codecpar->field_order;
        if (order == AV_FIELD_UNKNOWN || order == AV_FIELD_PROGRESSIVE) {
            return;
        }
        encoder->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
        encoder->field_order = order == AV_FIELD_TT || order == AV_FIELD_TB ? AV_FIELD_TT : AV_FIELD_BB;
    }

    bool openVideoEncoder(const AVCodec* codec, int width, int height, AVRational rate, bool hardware)
    {
        CodecContext encoder(avcodec_alloc_context3(codec));
        if (!encoder) {
            return fail(noMemory());
        }
        encoder->width = width;
        encoder->height = height;
        encoder->framerate = rate;
        encoder->time_base = av_inv_q(rate);
        encoder->sample_aspect_ratio = {1, 1};
        if (m_format->flags & AVFMT_GLOBALHEADER) {
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        Dictionary options;
        VelmoraEncoders::prepareVideo(encoder.get(), codec, m_job.encodeParam.video, m_job.pixelFormat, m_job.threads,
                                      &options.dict);
        keepFields(encoder.get(), codec);
        if (hardware) {
            BufferRef frames(av_hwframe_ctx_alloc(m_hwDevice.get()));
            if (!frames) {
                return false;
            }
            auto* framesContext = reinterpret_cast<AVHWFramesContext*>(frames->data);
            framesContext->format = AV_PIX_FMT_VAAPI;
            framesContext->sw_format = AV_PIX_FMT_NV12;
            framesContext->width = width;
            framesContext->height = height;
            framesContext->initial_pool_size = 20;
            if (av_hwframe_ctx_init(frames.get()) < 0) {
                return false;
            }
            encoder->pix_fmt = AV_PIX_FMT_VAAPI;
            encoder->hw_frames_ctx = av_buffer_ref(frames.get());
            m_hwFrames = std::move(frames);
        }
        const int opened = avcodec_open2(encoder.get(), codec, &options.dict);
        if (opened < 0) {
            if (hardware) {
                m_hwFrames.reset();
                return false;
            }
            return fail(QStringLiteral("The %1 encoder refused the output settings (%2).")
                            .arg(QString::fromUtf8(codec->name), errorText(opened)));
        }
        // The encoder may have moved the rate to one its codec takes (MPEG-1 and 2).
        if (encoder->framerate.num > 0 && encoder->framerate.den > 0) {
            m_rate = encoder->framerate;
        }
        auto lane = std::make_unique<Lane>();
        lane->video = true;
        lane->stream = avformat_new_stream(m_output.context, nullptr);
        if (!lane->stream || avcodec_parameters_from_context(lane->stream->codecpar, encoder.get()) < 0 ||
            !copyEncoderSideData(lane->stream, encoder.get())) {
            return fail(noMemory());
        }
        if (m_job.videoCodecTag.size() == 4) { // else the encoder's own (ProRes names its profile)
            const QByteArray tag = m_job.videoCodecTag.toLatin1();
            lane->stream->codecpar->codec_tag = MKTAG(tag[0], tag[1], tag[2], tag[3]);
        }
        lane->stream->time_base = encoder->time_base;
        lane->stream->avg_frame_rate = m_rate;
        lane->encoder = std::move(encoder);
        m_lanes.push_back(std::move(lane));
        return true;
    }

    // The encoder the job names for a part ("video" or "sound"); null after a failure sentence.
    const AVCodec* namedEncoder(const QString& name, const QString& part)
    {
        if (name.isEmpty()) {
            fail(QStringLiteral("The %1 of these sources cannot be copied into one file, and no %1 encoder is set.")
                     .arg(part));
            return nullptr;
        }
        const AVCodec* codec = avcodec_find_encoder_by_name(name.toUtf8().constData());
        if (!codec) {
            fail(QStringLiteral("The %1 encoder \"%2\" is not available.").arg(part, name));
        }
        return codec;
    }

    bool addVideoEncoder(const AVStream* first)
    {
        const AVCodec* codec = namedEncoder(m_job.videoEncoder, QStringLiteral("video"));
        if (!codec) {
            return false;
        }
        const tagVideoEncParam& video = m_job.encodeParam.video;
        int width = video.width > 0 ? video.width : first->codecpar->width;
        int height = video.height > 0 ? video.height : first->codecpar->height;
        width = std::max(2, width + (width & 1)); // 4:2:0 pictures need even sizes
        height = std::max(2, height + (height & 1));
        AVRational rate = video.frameRate > 0.0 ? snappedRate(video.frameRate)
                                                : av_guess_frame_rate(m_sources.front().context.get(),
                                                                      const_cast<AVStream*>(first), nullptr);
        if (rate.num <= 0 || rate.den <= 0) {
            rate = {25, 1};
        }
        m_rate = rate;
        bool hardware = false;
        if (m_job.accelerate && (codec->id == AV_CODEC_ID_H264 || codec->id == AV_CODEC_ID_HEVC)) {
            const char* name = codec->id == AV_CODEC_ID_H264 ? "h264_vaapi" : "hevc_vaapi";
            AVBufferRef* device = nullptr;
            const AVCodec* hwCodec = avcodec_find_encoder_by_name(name);
            if (hwCodec && av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) >= 0) {
                m_hwDevice.reset(device);
                hardware = openVideoEncoder(hwCodec, width, height, rate, true);
                if (!hardware) {
                    m_hwDevice.reset(); // any refusal: the software encoder does the work
                    if (!m_error.isEmpty()) {
                        return false; // out of memory, maybe with a stream added: no second try
                    }
                }
            }
        }
        if (m_callbacks.accelerated) {
            m_callbacks.accelerated(hardware);
        }
        if (hardware) {
            m_pixelFormat = QStringLiteral("nv12");
            return true;
        }
        if (!openVideoEncoder(codec, width, height, rate, false)) {
            return false;
        }
        m_pixelFormat = QString::fromLatin1(av_get_pix_fmt_name(m_lanes.back()->encoder->pix_fmt));
        return true;
    }

    bool addAudioEncoder(const AVStream* first)
    {
        const AVCodec* codec = namedEncoder(m_job.audioEncoder, QStringLiteral("sound"));
        if (!codec) {
            return false;
        }
        CodecContext encoder(avcodec_alloc_context3(codec));
        if (!encoder) {
            return fail(noMemory());
        }
        if (m_format->flags & AVFMT_GLOBALHEADER) {
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        Dictionary options;
        const int rate = first ? first->codecpar->sample_rate : 0;
        const int channels = first ? first->codecpar->ch_layout.nb_channels : 0;
        VelmoraEncoders::prepareAudio(encoder.get(), codec, m_job.encodeParam.audio, rate, channels, &options.dict);
        if (m_job.threads > 0) {
            encoder->thread_count = m_job.threads;
        }
        const int opened = avcodec_open2(encoder.get(), codec, &options.dict);
        if (opened < 0) {
            return fail(QStringLiteral("The %1 encoder refused the output settings (%2).")
                            .arg(QString::fromUtf8(codec->name), errorText(opened)));
        }
        auto lane = std::make_unique<Lane>();
        lane->stream = avformat_new_stream(m_output.context, nullptr);
        if (!lane->stream || avcodec_parameters_from_context(lane->stream->codecpar, encoder.get()) < 0 ||
            !copyEncoderSideData(lane->stream, encoder.get())) {
            return fail(noMemory());
        }
        lane->stream->time_base = encoder->time_base;
        lane->encoder = std::move(encoder);
        m_lanes.push_back(std::move(lane));
        return true;
    }

    Lane* videoLane() const
    {
        for (const auto& lane : m_lanes) {
            if (lane->video) {
                return lane.get();
            }
        }
        return nullptr;
    }

    void addVrSideData()
    {
        Lane* video = videoLane();
        if (!video || (m_job.vrDegrees != 360 && m_job.vrDegrees != 180)) {
            return;
        }
        size_t size = 0;
        if (AVSphericalMapping* mapping = av_spherical_alloc(&size)) {
            mapping->projection = AV_SPHERICAL_EQUIRECTANGULAR;
            if (m_job.vrDegrees == 180) { // the left and right quarters of the sphere are not covered
                mapping->bound_left = 0x3FFFFFFF;
                mapping->bound_right = 0x3FFFFFFF;
            }
            if (av_stream_add_side_data(video->stream, AV_PKT_DATA_SPHERICAL, reinterpret_cast<uint8_t*>(mapping),
                                        size) < 0) {
                av_free(mapping);
            }
        }
        if (m_job.vrStereo == 1 || m_job.vrStereo == 2) {
            if (AVStereo3D* stereo = av_stereo3d_alloc()) {
                stereo->type = m_job.vrStereo == 1 ? AV_STEREO3D_SIDEBYSIDE : AV_STEREO3D_TOPBOTTOM;
                if (av_stream_add_side_data(video->stream, AV_PKT_DATA_STEREO3D, reinterpret_cast<uint8_t*>(stereo),
                                            sizeof(AVStereo3D)) < 0) {
                    av_free(stereo);
                }
            }
        }
        // The muxer writes these boxes only at unofficial compliance.
        m_output.context->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    }

    void addMetadataAndChapters()
    {
        // The container table says whether the format keeps tags; muxers it does not name keep
        // them unless they write bare streams.
        static const char* const kNoTags[] = {"adts", "h264", "hevc", "rawvideo", "data", "null", "yuv4mpegpipe"};
        const QVContainerEntry* entry = QVContainerTable::entryForFourCC(m_job.encodeParam.containerFourCC);
        const bool takesTags = entry && m_job.muxer == QLatin1String(entry->muxer)
                                   ? entry->tags
                                   : std::none_of(std::begin(kNoTags), std::end(kNoTags),
                                                  [&](const char* name) { return m_job.muxer == QLatin1String(name); });
        if (takesTags) {
            for (const auto& [key, value] : m_job.metadata) {
                if (!key.isEmpty() && !value.isEmpty()) {
                    av_dict_set(&m_output.context->metadata, key.toUtf8().constData(), value.toUtf8().constData(), 0);
                }
            }
        }
        if (!m_job.writeChapters) {
            return;
        }
        // Chapters go in before the header: some muxers reserve their chapter track there.
        double base = 0.0;
        int count = int(m_output.context->nb_chapters);
        for (size_t i = 0; i < m_sources.size(); ++i) {
            const AVFormatContext* input = m_sources[i].context.get();
            const double startTime = double(m_sources[i].startTime) / AV_TIME_BASE;
            for (const ConvertJobSection& section : m_sections[i]) {
                for (unsigned c = 0; c < input->nb_chapters; ++c) {
                    const AVChapter* chapter = input->chapters[c];
                    const double start = double(chapter->start) * av_q2d(chapter->time_base) - startTime;
                    const double end = double(chapter->end) * av_q2d(chapter->time_base) - startTime;
                    const double from = std::max(start, section.start);
                    const double to = std::min(end, section.end);
                    if (to - from < 0.001) {
                        continue; // outside the kept stretch
                    }
                    auto* mapped = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
                    if (!mapped) {
                        break; // the chapters so far are kept (and freed with the context)
                    }
                    mapped->id = count + 1;
                    mapped->time_base = {1, 1000};
                    mapped->start = llrint((from - section.start + base) * 1000.0);
                    mapped->end = llrint((to - section.start + base) * 1000.0);
                    av_dict_copy(&mapped->metadata, chapter->metadata, 0);
                    if (av_dynarray_add_nofree(&m_output.context->chapters, &count, mapped) < 0) {
                        av_dict_free(&mapped->metadata);
                        av_free(mapped);
                        break;
                    }
                    m_output.context->nb_chapters = unsigned(count);
                }
                base += section.length();
            }
        }
        m_output.context->nb_chapters = unsigned(std::max(count, 0));
    }

    bool addArtwork()
    {
        if (m_job.artworkPath.isEmpty()) {
            return true;
        }
        QFile file(m_job.artworkPath);
        if (!file.open(QIODevice::ReadOnly)) {
            return fail(QStringLiteral("The artwork picture could not be read."));
        }
        m_artwork = file.readAll();
        const bool png = m_artwork.startsWith("\x89PNG");
        const bool jpeg = m_artwork.startsWith("\xFF\xD8");
        if (!png && !jpeg) {
            return fail(QStringLiteral("The artwork picture is neither a JPEG nor a PNG image."));
        }
        const QString muxer = m_job.muxer;
        const bool matroska = muxer == QLatin1String("matroska") || muxer == QLatin1String("webm");
        if (!matroska && muxer != QLatin1String("mp4") && muxer != QLatin1String("ipod") &&
            muxer != QLatin1String("mov") && muxer != QLatin1String("mp3") && muxer != QLatin1String("flac")) {
            m_artwork.clear(); // this container keeps no pictures
            return true;
        }
        AVStream* stream = avformat_new_stream(m_output.context, nullptr);
        if (!stream) {
            return fail(noMemory());
        }
        stream->codecpar->codec_id = png ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG;
        if (matroska) {
            stream->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
            stream->codecpar->extradata =
                static_cast<uint8_t*>(av_mallocz(size_t(m_artwork.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!stream->codecpar->extradata) {
                return fail(noMemory());
            }
            memcpy(stream->codecpar->extradata, m_artwork.constData(), size_t(m_artwork.size()));
            stream->codecpar->extradata_size = int(m_artwork.size());
            av_dict_set(&stream->metadata, "filename", png ? "cover.png" : "cover.jpg", 0);
            av_dict_set(&stream->metadata, "mimetype", png ? "image/png" : "image/jpeg", 0);
            m_artwork.clear(); // written with the header
            return true;
        }
        const Frame decoded = decodePicture(m_job.artworkPath);
        if (!decoded) {
            return fail(QStringLiteral("The artwork picture could not be read."));
        }
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->width = decoded->width;
        stream->codecpar->height = decoded->height;
        stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
        stream->time_base = {1, 90000};
        m_artworkStream = stream;
        return true;
    }

    bool writeHeader()
    {
        m_output.context->interrupt_callback.callback = &InterruptState::callback;
        m_output.context->interrupt_callback.opaque = &m_interrupt;
        if (!(m_format->flags & AVFMT_NOFILE)) {
            // The file system's time goes to a thread of its own, beside demuxing and muxing, except
            // for fast start: its second pass reads the file back while writing, so every write
            // must be done.
            m_output.writer = std::make_unique<TranscodeWriteBehind>(
                m_job.fastStart ? TranscodeWriteBehind::Mode::Direct : TranscodeWriteBehind::Mode::Queued);
            const int opened = m_output.writer->open(m_job.temporaryFile);
            m_output.context->pb = m_output.writer->context();
            if (opened < 0) {
                m_output.writer.reset();
                return fail(writeError(opened));
            }
            m_output.path = m_job.temporaryFile;
        }
        // The fast-start pass reopens the file by its name.
        m_output.context->url = av_strdup(QFile::encodeName(m_job.temporaryFile).constData());
        Dictionary options;
        if (m_job.fastStart) {
            options.set("movflags", "+faststart");
        }
        const int header = avformat_write_header(m_output.context, &options.dict);
        if (header < 0) {
            return fail(
                header == AVERROR(ENOSPC)
                    ? writeError(header)
                    : QStringLiteral("The output container refused these streams (%1).").arg(errorText(header)));
        }
        if (m_artworkStream) {
            Packet packet(av_packet_alloc());
            if (!packet || av_new_packet(packet.get(), int(m_artwork.size())) < 0) {
                return fail(noMemory());
            }
            memcpy(packet->data, m_artwork.constData(), size_t(m_artwork.size()));
            packet->stream_index = m_artworkStream->index;
            packet->flags |= AV_PKT_FLAG_KEY;
            packet->pts = packet->dts = 0;
            const int written = av_interleaved_write_frame(m_output.context, packet.get());
            if (written < 0) {
                return fail(writeError(written));
            }
        }
        return true;
    }

    // ---- conversion

    bool convert()
    {
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        m_filtered.reset(av_frame_alloc());
        m_hwFrame.reset(av_frame_alloc());
        if (!m_packet || !m_frame || !m_filtered || !m_hwFrame) {
            return fail(noMemory());
        }
        if (m_callbacks.converting) {
            m_callbacks.converting();
        }
        double base = 0.0;
        for (size_t i = 0; i < m_sources.size(); ++i) {
            m_sourceBase = base;
            m_sourceTotal = 0.0;
            for (const ConvertJobSection& section : m_sections[i]) {
                m_sourceTotal += section.length();
            }
            if (!openSubtitleDecoders(i) || !openDecoders(i)) { // the second decides what the demuxer skips
                return false;
            }
            for (const ConvertJobSection& section : m_sections[i]) {
                double length = 0.0;
                if (!runSection(i, section, base, &length)) {
                    return false;
                }
                base += length;
            }
            for (auto& lane : m_lanes) {
                if (lane->replacement) {
                    continue;
                }
                if (lane->decoder && lane->packetsIn > 0 && lane->framesOut == 0) {
                    // Black or silence in its place would pass for a conversion.
                    return fail(QStringLiteral("The %1 of \"%2\" could not be decoded.")
                                    .arg(lane->video ? QStringLiteral("video") : QStringLiteral("sound"),
                                         QFileInfo(m_job.sources[i].path).fileName()));
                }
                lane->decoder.reset();
                lane->chain.reset();
                lane->shiftChosen = false;
            }
            if (m_callbacks.fileDone && i + 1 < m_sources.size()) { // the last one once the file is complete
                m_callbacks.fileDone(int(i));
            }
        }
        if (!pumpReplacement(std::numeric_limits<double>::max())) {
            return false;
        }
        for (auto& lane : m_lanes) {
            if (lane->feeder.isBuilt() && !feedAudio(*lane, nullptr)) {
                return false;
            }
            if (lane->encoder && !encode(*lane, nullptr)) {
                return false;
            }
        }
        if (m_control.cancelled) {
            return false;
        }
        if (const int finished = m_output.finish(); finished < 0) {
            return fail(writeError(finished));
        }
        if (m_control.cancelled) {
            return false;
        }
        if (m_callbacks.fileDone) {
            m_callbacks.fileDone(int(m_sources.size()) - 1);
        }
        if (!finishExports()) {
            return false;
        }
        // Only a complete run puts the exported subtitles in place.
        for (auto& lane : m_subtitles) {
            if (lane->exported) {
                if (!placeExport(*lane)) {
                    return fail(QStringLiteral("The exported subtitles could not be moved to their place."));
                }
                lane->exported->keep = true;
            }
        }
        m_output.keep = true;
        return true;
    }

    bool openDecoders(size_t sourceIndex)
    {
        const SourceInput& source = m_sources[sourceIndex];
        m_burnIn.setSource(source.context.get(), m_job.sources[sourceIndex].burnSubtitleStreamId, source.startTime,
                           TranscodeDvdInput::subtitlePalette(source.disc.get()));
        m_subtitleLead = TranscodeDvdInput::subtitleLeadSeconds(source.context.get());
        size_t track = 0;
        for (auto& lane : m_lanes) {
            if (lane->replacement) {
                continue;
            }
            lane->inputIndex = lane->video ? source.videoIndex
                                           : (track < source.audioIndexes.size() ? source.audioIndexes[track] : -1);
            if (!lane->video) {
                ++track;
            }
            if (lane->inputIndex < 0 || lane->copy) {
                continue;
            }
            const AVStream* stream = source.context->streams[lane->inputIndex];
            const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
            if (!codec) {
                return fail(QStringLiteral("The %1 codec of \"%2\" cannot be decoded.")
                                .arg(lane->video ? QStringLiteral("video") : QStringLiteral("sound"),
                                     QFileInfo(m_job.sources[sourceIndex].path).fileName()));
            }
            if (!(lane->decoder = openDecoder(codec, stream))) {
                return false;
            }
            lane->packetsIn = 0;
            lane->framesOut = 0;
        }
        // Streams nobody reads are skipped by the demuxer.
        for (unsigned i = 0; i < source.context->nb_streams; ++i) {
            const bool used =
                std::any_of(m_lanes.begin(), m_lanes.end(),
                            [&](const auto& lane) { return !lane->replacement && lane->inputIndex == int(i); }) ||
                std::any_of(m_subtitles.begin(), m_subtitles.end(),
                            [&](const auto& lane) { return !lane->external && lane->inputIndex == int(i); }) ||
                m_burnIn.uses(int(i));
            source.context->streams[i]->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        return true;
    }

    CodecContext openDecoder(const AVCodec* codec, const AVStream* stream)
    {
        CodecContext decoder(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
            fail(noMemory());
            return nullptr;
        }
        decoder->pkt_timebase = stream->time_base;
        decoder->thread_count = 0; // as many as the machine has
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0) {
            fail(QStringLiteral("The %1 decoder could not be opened.").arg(QString::fromUtf8(codec->name)));
            return nullptr;
        }
        return decoder;
    }

    // The decoded overlay pictures of a source, made once.
    bool overlaysFor(size_t sourceIndex, std::vector<TranscodeFilterChain::Overlay>* overlays)
    {
        for (const ConvertJobOverlay& overlay : m_job.sources[sourceIndex].overlays) {
            auto found = std::find_if(m_pictures.begin(), m_pictures.end(),
                                      [&](const auto& entry) { return entry.first == overlay.imagePath; });
            if (found == m_pictures.end()) {
                Frame picture = decodePicture(overlay.imagePath);
                if (!picture) {
                    return fail(QStringLiteral("The watermark picture \"%1\" could not be read.")
                                    .arg(QFileInfo(overlay.imagePath).fileName()));
                }
                m_pictures.emplace_back(overlay.imagePath, std::move(picture));
                found = m_pictures.end() - 1;
            }
            overlays->push_back({found->second.get(), overlay.x, overlay.y});
        }
        return true;
    }

    Frame decodePicture(const QString& path)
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
        avcodec_send_packet(decoder.get(), nullptr);
        return avcodec_receive_frame(decoder.get(), frame.get()) >= 0 ? std::move(frame) : nullptr;
    }

    bool laneFinished(const Lane& lane) const
    {
        if (lane.replacement || lane.inputIndex < 0) {
            return true; // generated: pumped, not read
        }
        if (lane.video && !m_heldFrames.empty()) {
            return false; // reading on brings the subtitles of the held pictures
        }
        return lane.inputDone || lane.chain.atEnd();
    }

    // Converts one section; `length` is how much output it gave: less than the section where the
    // source's data ends before it.
    bool runSection(size_t sourceIndex, const ConvertJobSection& wanted, double base, double* length)
    {
        m_current = wanted;
        const ConvertJobSection& section = m_current;
        *length = section.length();
        SourceInput& source = m_sources[sourceIndex];
        if (source.readAnything || section.start > 0.0) {
            AVFormatContext* input = source.context.get();
            const double lead = TranscodeDvdInput::seekLeadSeconds(input);
            const int64_t target = source.startTime + llrint(std::max(0.0, section.start - lead) * AV_TIME_BASE);
            const bool sought = av_seek_frame(input, -1, target, AVSEEK_FLAG_BACKWARD) >= 0 ||
                                avformat_seek_file(input, -1, INT64_MIN, target, target, 0) >= 0;
            // A file that cannot seek is read on from where it is, the filters cutting; what was
            // read already is read again from the start.
            if (sought) {
                source.readTo = 0.0;
            } else if (source.readAnything && section.start < source.readTo && !reopen(sourceIndex)) {
                return false;
            }
        }
        source.readAnything = true;
        source.jumpOffset = 0;
        source.lastTime = AV_NOPTS_VALUE;
        AVFormatContext* input = source.context.get();
        m_sourceIndex = sourceIndex;
        m_burnIn.restart();
        m_heldFrames.clear();
        m_section = &section;
        m_base = base;
        m_overlays.clear();
        if (!overlaysFor(sourceIndex, &m_overlays) || !readExternalSubtitles(sourceIndex)) {
            return false;
        }
        for (auto& lane : m_lanes) {
            if (lane->replacement) {
                continue;
            }
            lane->chain.reset();
            lane->inputDone = false;
            lane->pushedEnd = AV_NOPTS_VALUE;
            lane->readEnd = -1.0;
            lane->origin = -1.0;
            if (lane->decoder) {
                avcodec_flush_buffers(lane->decoder.get());
            }
            if (lane->inputIndex < 0 && !lane->copy && !buildGenerated(*lane, section.length())) {
                return false;
            }
        }
        for (;;) {
            if (!m_control.waitWhilePaused()) {
                return false;
            }
            if (std::all_of(m_lanes.begin(), m_lanes.end(), [&](const auto& lane) { return laneFinished(*lane); })) {
                break;
            }
            const int read = av_read_frame(input, m_packet.get());
            if (read == AVERROR_EOF && input->pb && input->pb->error < 0 && !m_control.cancelled) {
                return fail(
                    QStringLiteral("\"%1\" could not be read to its end (%2).")
                        .arg(QFileInfo(m_job.sources[sourceIndex].path).fileName(), errorText(input->pb->error)));
            }
            if (read == AVERROR_EOF) {
                endAtData(sourceIndex);
                break;
            }
            if (read < 0) {
                if (m_control.cancelled) {
                    return false;
                }
                return fail(QStringLiteral("\"%1\" could not be read to its end (%2).")
                                .arg(QFileInfo(m_job.sources[sourceIndex].path).fileName(), errorText(read)));
            }
            // A copied packet goes to the muxer, which empties it: later lanes must not take it.
            const int index = m_packet->stream_index;
            closeTimestampJump(sourceIndex, m_packet.get());
            if (m_packet->pts != AV_NOPTS_VALUE && input->streams[index]->discard != AVDISCARD_ALL) {
                const AVRational tb = input->streams[index]->time_base;
                const double packetEnd = double(m_packet->pts + std::max<int64_t>(m_packet->duration, 0)) * av_q2d(tb) -
                                         double(source.startTime) / AV_TIME_BASE;
                source.readTo = std::max(source.readTo, packetEnd);
                for (auto& lane : m_lanes) {
                    if (!lane->replacement && lane->inputIndex == index) {
                        lane->readEnd = std::max(lane->readEnd, packetEnd);
                    }
                }
            }
            bool ok = true;
            m_burnIn.take(m_packet.get());
            if (Lane* video = videoLane(); video && !m_heldFrames.empty()) {
                ok = releaseHeldFrames(*video, false);
            }
            for (auto& lane : m_subtitles) {
                if (ok && !lane->external && lane->inputIndex == index && m_packet->data) {
                    ok = takeSubtitle(*lane, sourceIndex, m_packet.get());
                }
            }
            for (auto& lane : m_lanes) {
                if (ok && !lane->replacement && lane->inputIndex == index && m_packet->data && !laneFinished(*lane)) {
                    ok = lane->copy ? copyPacket(*lane, source) : decode(*lane, source, m_packet.get());
                }
            }
            av_packet_unref(m_packet.get());
            if (!ok || !pumpGenerated()) {
                return false;
            }
        }
        // The rest of what the decoders hold, then each chain to its end.
        for (auto& lane : m_lanes) {
            if (lane->replacement || lane->copy || lane->inputIndex < 0) {
                continue;
            }
            if (!lane->inputDone && !lane->chain.atEnd() && !decode(*lane, source, nullptr)) {
                return false;
            }
            if (lane->video && !releaseHeldFrames(*lane, true)) {
                return false;
            }
            avcodec_flush_buffers(lane->decoder.get());
            if (!lane->chain.isBuilt()) {
                // No frame at all in this stretch: black or silence keeps the streams in step.
                if (!buildGenerated(*lane, section.length())) {
                    return false;
                }
            } else if (!lane->chain.isClosed()) {
                // The end's time lets the frame-rate filter give the last frame its full length.
                lane->chain.close(std::min(lane->pushedEnd, lane->sectionEnd));
            }
            if (!drainChain(*lane, std::numeric_limits<double>::max())) {
                return false;
            }
        }
        for (auto& lane : m_lanes) {
            if (!lane->replacement && !lane->copy && lane->inputIndex < 0 &&
                !drainChain(*lane, std::numeric_limits<double>::max())) {
                return false;
            }
        }
        *length = section.length();
        return pumpReplacement(base + section.length());
    }

    // A jump forward in the timestamps of a format that allows discontinuities is closed up, as
    // players do: the packets after it follow the ones before, so no stage fills the gap with
    // copies of a picture or with silence.
    void closeTimestampJump(size_t sourceIndex, AVPacket* packet)
    {
        SourceInput& source = m_sources[sourceIndex];
        const AVFormatContext* input = source.context.get();
        const AVStream* stream = input->streams[packet->stream_index];
        const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (!(input->iformat->flags & AVFMT_TS_DISCONT) || stamp == AV_NOPTS_VALUE ||
            stream->discard == AVDISCARD_ALL) {
            return;
        }
        const int64_t offset = av_rescale_q(source.jumpOffset, AV_TIME_BASE_Q, stream->time_base);
        int64_t time = av_rescale_q(stamp - offset, stream->time_base, AV_TIME_BASE_Q);
        if (source.lastTime != AV_NOPTS_VALUE && time - source.lastTime > kJumpLimit) {
            // The gap goes, less a short step so the packet still follows the one before.
            const int64_t step = packet->duration > 0
                                     ? av_rescale_q(packet->duration, stream->time_base, AV_TIME_BASE_Q)
                                     : AV_TIME_BASE / 25;
            const int64_t gap = time - source.lastTime - step;
            IM_Logger::share().logInfo("The timestamps of %s jump by %.3f s at %.3f s; the jump is closed up.",
                                       qUtf8Printable(QFileInfo(m_job.sources[sourceIndex].path).fileName()),
                                       double(gap) / AV_TIME_BASE,
                                       double(source.lastTime - source.startTime) / AV_TIME_BASE);
            source.jumpOffset += gap;
            time -= gap;
        }
        source.lastTime = source.lastTime == AV_NOPTS_VALUE ? time : std::max(source.lastTime, time);
        const int64_t shift = av_rescale_q(source.jumpOffset, AV_TIME_BASE_Q, stream->time_base);
        if (shift != 0) {
            if (packet->pts != AV_NOPTS_VALUE) {
                packet->pts -= shift;
            }
            if (packet->dts != AV_NOPTS_VALUE) {
                packet->dts -= shift;
            }
        }
    }

    // At the end of the source's data: when every stream ends well before the section, the file
    // was cut short (an interrupted download or copy) and the section ends there for picture and
    // sound alike, instead of being filled with black and silence to the length the file claims.
    void endAtData(size_t sourceIndex)
    {
        double first = std::numeric_limits<double>::max();
        double last = -1.0;
        for (const auto& lane : m_lanes) {
            if (!lane->replacement && lane->inputIndex >= 0 && lane->readEnd >= 0.0) {
                first = std::min(first, lane->readEnd);
                last = std::max(last, lane->readEnd);
            }
        }
        if (last < 0.0 || m_current.end - last <= kCutShortSeconds) {
            return;
        }
        // Streams ending close together were cut at one place and merely interleaved: all end
        // with the first. Far apart, the longer one really is longer.
        const double end = std::max(last - first <= kShortSeconds ? first : last, m_current.start + 0.001);
        IM_Logger::share().logInfo("Warning: the data of %s ends at %.3f s although the file claims %.3f s; the "
                                   "conversion ends there.",
                                   qUtf8Printable(QFileInfo(m_job.sources[sourceIndex].path).fileName()), end,
                                   m_current.end);
        const double lost = m_current.end - end;
        m_current.end = end;
        m_totalLength -= lost;
        m_sourceTotal -= lost;
    }

    // The source opened anew at its start, reading the same streams.
    bool reopen(size_t sourceIndex)
    {
        SourceInput& source = m_sources[sourceIndex];
        const QString name = QFileInfo(m_job.sources[sourceIndex].path).fileName();
        QString openError;
        std::unique_ptr<QVDvdTitleStream> disc; // outlives `context` on every path
        FormatContext context = TranscodeDvdInput::open(m_job.sources[sourceIndex], &m_interrupt, &disc, &openError);
        if (!context || avformat_find_stream_info(context.get(), nullptr) < 0 ||
            context->nb_streams != source.context->nb_streams) {
            return fail(QStringLiteral("\"%1\" could not be read again for a section before the last.").arg(name));
        }
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            context->streams[i]->discard = source.context->streams[i]->discard;
        }
        source.context = std::move(context); // the old context goes before the disc it reads
        source.disc = std::move(disc);
        source.readTo = 0.0;
        return true;
    }

    bool buildGenerated(Lane& lane, double seconds)
    {
        QString error;
        bool built = false;
        AVCodecContext* encoder = lane.encoder.get();
        if (lane.video) {
            built = lane.chain.buildBlack(encoder->width, encoder->height, m_rate, seconds, m_pixelFormat, &error);
        } else {
            built = lane.chain.buildSilence(seconds, QString::fromLatin1(av_get_sample_fmt_name(encoder->sample_fmt)),
                                            encoder->sample_rate, layoutText(encoder->ch_layout), 0, &error);
        }
        return built || fail(error);
    }

    static int fixedFrameSize(const Lane& lane)
    {
        const AVCodecContext* encoder = lane.encoder.get();
        return encoder->frame_size > 0 && !(encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                   ? encoder->frame_size
                   : 0;
    }

    // Generated streams follow the decoded ones so the muxer never holds much.
    bool pumpGenerated()
    {
        double until = std::numeric_limits<double>::max();
        bool any = false;
        for (const auto& lane : m_lanes) {
            if (!lane->replacement && lane->inputIndex >= 0) {
                until = std::min(until, lane->fed);
                any = true;
            }
        }
        if (!any) {
            return true;
        }
        until += kPumpLeadSeconds;
        for (auto& lane : m_lanes) {
            if (!lane->replacement && lane->inputIndex < 0 && !lane->copy && !drainChain(*lane, until)) {
                return false;
            }
        }
        return pumpReplacement(until);
    }

    bool decode(Lane& lane, const SourceInput& source, const AVPacket* packet)
    {
        AVCodecContext* decoder = lane.decoder.get();
        if (packet) {
            ++lane.packetsIn;
        }
        const int sent = avcodec_send_packet(decoder, packet);
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
            return true; // a damaged packet is skipped as players do
        }
        const AVStream* stream = source.context->streams[lane.inputIndex];
        const int64_t fileStartTicks = av_rescale_q(source.startTime, AV_TIME_BASE_Q, stream->time_base);
        const int64_t endTicks = llrint(m_section->end / av_q2d(stream->time_base));
        const int64_t startTicks = llrint(m_section->start / av_q2d(stream->time_base));
        for (;;) {
            const int received = avcodec_receive_frame(decoder, m_frame.get());
            if (received < 0) {
                return true; // EAGAIN, the end, or a frame the decoder gave up on
            }
            ++lane.framesOut;
            int64_t pts = m_frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE) {
                av_frame_unref(m_frame.get());
                continue;
            }
            pts -= fileStartTicks;
            if (lane.inputDone || pts >= endTicks) {
                lane.inputDone = true; // past the section: the rest is not needed
                av_frame_unref(m_frame.get());
                continue;
            }
            m_frame->pts = pts;
            int64_t duration = m_frame->pkt_duration;
            if (duration <= 0) {
                AVRational rate = av_guess_frame_rate(nullptr, const_cast<AVStream*>(stream), nullptr);
                if (rate.num <= 0 || rate.den <= 0) {
                    rate = m_rate; // no rate known: the output's
                }
                duration = lane.video ? av_rescale_q(1, av_inv_q(rate), stream->time_base)
                           : m_frame->sample_rate > 0
                               ? av_rescale_q(m_frame->nb_samples, {1, m_frame->sample_rate}, stream->time_base)
                               : 0;
                duration = std::max<int64_t>(duration, 1);
            }
            if (pts + duration <= startTicks) { // before the section (the seek lands on an earlier key frame)
                av_frame_unref(m_frame.get());
                continue;
            }
            lane.pushedEnd = std::max(lane.pushedEnd, pts + std::max<int64_t>(duration, 1));
            lane.sectionEnd = endTicks;
            if (!lane.chain.isBuilt() && !buildChain(lane, stream)) {
                av_frame_unref(m_frame.get());
                return false;
            }
            if (lane.video && lane.chain.hasSubtitleCanvas()) {
                if (!holdForSubtitles(lane, stream)) {
                    return false;
                }
                continue;
            }
            const int pushed = lane.chain.push(m_frame.get());
            av_frame_unref(m_frame.get());
            if (pushed < 0 && pushed != AVERROR_EOF) {
                return fail(QStringLiteral("The edits of this file could not be applied (%1).").arg(errorText(pushed)));
            }
            if (!drainChain(lane, std::numeric_limits<double>::max())) {
                return false;
            }
            if (lane.chain.atEnd()) {
                lane.inputDone = true;
            }
        }
    }

    bool buildChain(Lane& lane, const AVStream* stream)
    {
        QString error;
        const AVCodecContext* encoder = lane.encoder.get();
        bool built = false;
        if (lane.video) {
            const AVRational inputRate = av_guess_frame_rate(nullptr, const_cast<AVStream*>(stream), nullptr);
            const QString filter = shiftedForOwnSubtitles(m_section->videoFilter, m_job.sources[m_sourceIndex].path,
                                                          m_sources[m_sourceIndex].startTime);
            built =
                lane.chain.buildVideo(m_frame.get(), stream->time_base, inputRate, filter, m_overlays, encoder->width,
                                      encoder->height, m_rate, m_pixelFormat, &error, m_burnIn.isActive());
        } else {
            built = lane.chain.buildAudio(m_frame.get(), stream->time_base, m_section->audioFilter,
                                          QString::fromLatin1(av_get_sample_fmt_name(encoder->sample_fmt)),
                                          encoder->sample_rate, layoutText(encoder->ch_layout), 0, &error);
        }
        return built || fail(error);
    }

    // The decoded picture in m_frame (taken from it) waits until its subtitles have been read.
    bool holdForSubtitles(Lane& lane, const AVStream* stream)
    {
        Frame held(av_frame_alloc());
        if (!held) {
            av_frame_unref(m_frame.get());
            return fail(noMemory());
        }
        av_frame_move_ref(held.get(), m_frame.get());
        m_heldFrames.push_back(std::move(held));
        m_heldStream = stream;
        return releaseHeldFrames(lane, false);
    }

    // Held pictures the demuxer has read far enough past (all of them with `all`), each with the
    // subtitles shown at its time, into the lane's chain.
    bool releaseHeldFrames(Lane& lane, bool all)
    {
        while (!m_heldFrames.empty()) {
            AVFrame* frame = m_heldFrames.front().get();
            const double at = double(frame->pts) * av_q2d(m_heldStream->time_base);
            if (!all && at + m_subtitleLead > m_burnIn.readSeconds()) {
                return true;
            }
            const AVFrame* canvas = m_burnIn.canvasAt(at, frame->width, frame->height);
            if (!canvas) {
                return fail(noMemory());
            }
            int pushed = lane.chain.pushSubtitle(canvas, frame->pts);
            if (pushed >= 0) {
                pushed = lane.chain.push(frame);
            }
            m_heldFrames.pop_front();
            if (pushed < 0 && pushed != AVERROR_EOF) {
                return fail(QStringLiteral("The edits of this file could not be applied (%1).").arg(errorText(pushed)));
            }
            if (!drainChain(lane, std::numeric_limits<double>::max())) {
                return false;
            }
            if (lane.chain.atEnd()) {
                lane.inputDone = true;
                m_heldFrames.clear();
            }
        }
        return true;
    }

    // Frames out of the chain, rebased to output time and encoded, until the chain wants input,
    // ends, or the lane has been fed up to `until` output seconds.
    bool drainChain(Lane& lane, double until)
    {
        if (!lane.chain.isBuilt()) {
            return true;
        }
        const AVRational sinkBase = lane.chain.sinkTimeBase();
        AVCodecContext* encoder = lane.encoder.get();
        const AVRational encoderBase = encoder->time_base;
        const double base = lane.replacement ? 0.0 : m_base;
        const int64_t first = llrint(base / av_q2d(encoderBase));
        const int64_t last = lane.replacement ? std::numeric_limits<int64_t>::max()
                                              : llrint((base + m_section->length()) / av_q2d(encoderBase));
        while (lane.fed < until) {
            const int pulled = lane.chain.pull(m_filtered.get());
            if (pulled == AVERROR(EAGAIN) || pulled == AVERROR_EOF) {
                return true;
            }
            if (pulled < 0) {
                return fail(QStringLiteral("The edits of this file could not be applied (%1).").arg(errorText(pulled)));
            }
            AVFrame* frame = m_filtered.get();
            if (lane.origin < 0.0) {
                // Chains fed from a source keep source time; generated and replacement ones start
                // at 0, and so does a chain that reset its timestamps itself.
                const double at = double(frame->pts) * av_q2d(sinkBase);
                const bool fromZero = lane.replacement || lane.chain.isGenerated() ||
                                      (m_section->start > 0.0 && at < m_section->start - kResetSeconds);
                lane.origin = fromZero ? 0.0 : m_section->start;
            }
            const int64_t shift = llrint((base - lane.origin) / av_q2d(encoderBase));
            int64_t pts = av_rescale_q(frame->pts, sinkBase, encoderBase) + shift;
            bool keep = pts < last;
            if (lane.video) {
                keep = keep && pts >= first && (lane.nextPts == AV_NOPTS_VALUE || pts > lane.nextPts);
            } else {
                const int64_t end = pts + frame->nb_samples;
                keep = keep && end > first;
                if (keep && end > last) {
                    frame->nb_samples = int(last - pts); // the section ends inside this frame
                }
                if (lane.nextPts != AV_NOPTS_VALUE && pts < lane.nextPts) {
                    pts = lane.nextPts; // an overlap of rounding: the sound stays continuous
                }
            }
            if (!keep) {
                av_frame_unref(frame);
                continue;
            }
            frame->pts = pts;
            frame->pict_type = AV_PICTURE_TYPE_NONE;
            if (!lane.video && lane.nextPts != AV_NOPTS_VALUE && pts > lane.nextPts &&
                !fillGap(lane, pts - lane.nextPts)) {
                return false;
            }
            lane.nextPts = lane.video ? pts : pts + frame->nb_samples;
            lane.fed = double(lane.video ? pts + 1 : lane.nextPts) * av_q2d(encoderBase);
            bool ok = true;
            if (encoder->hw_frames_ctx) {
                av_frame_unref(m_hwFrame.get());
                ok = av_hwframe_get_buffer(encoder->hw_frames_ctx, m_hwFrame.get(), 0) >= 0 &&
                     av_hwframe_transfer_data(m_hwFrame.get(), frame, 0) >= 0 &&
                     av_frame_copy_props(m_hwFrame.get(), frame) >= 0;
                ok = ok ? encode(lane, m_hwFrame.get()) : fail(QStringLiteral("The picture could not be uploaded."));
                av_frame_unref(m_hwFrame.get());
            } else {
                ok = lane.video ? encode(lane, frame) : feedAudio(lane, frame);
            }
            av_frame_unref(frame);
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    // Encoders of a fixed frame size take whole frames until the very end, also across sections,
    // so sound goes through one more small graph that cuts it into frames of that size.
    bool feedAudio(Lane& lane, AVFrame* frame)
    {
        const int frameSize = fixedFrameSize(lane);
        if (frameSize == 0) {
            return encode(lane, frame);
        }
        AVCodecContext* encoder = lane.encoder.get();
        if (!lane.feeder.isBuilt()) {
            QString error;
            if (!lane.feeder.buildAudio(frame, encoder->time_base, {},
                                        QString::fromLatin1(av_get_sample_fmt_name(encoder->sample_fmt)),
                                        encoder->sample_rate, layoutText(encoder->ch_layout), frameSize, &error)) {
                return fail(error);
            }
        }
        if (frame ? lane.feeder.push(frame) < 0 : lane.feeder.close(lane.nextPts) < 0) {
            return fail(QStringLiteral("The sound could not be prepared for its encoder."));
        }
        for (;;) {
            const int pulled = lane.feeder.pull(m_feederFrame.get());
            if (pulled < 0) {
                return pulled == AVERROR(EAGAIN) || pulled == AVERROR_EOF ||
                       fail(QStringLiteral("The sound could not be prepared for its encoder."));
            }
            const bool ok = encode(lane, m_feederFrame.get());
            av_frame_unref(m_feederFrame.get());
            if (!ok) {
                return false;
            }
        }
    }

    // Silence for a hole in the sound, so what follows stays in step with the picture.
    bool fillGap(Lane& lane, int64_t samples)
    {
        AVCodecContext* encoder = lane.encoder.get();
        if (samples > int64_t(encoder->sample_rate) * 60) {
            return true; // not a hole but a broken timestamp: left to the muxer
        }
        Frame silence(av_frame_alloc());
        if (!silence) {
            return fail(noMemory());
        }
        silence->format = encoder->sample_fmt;
        silence->sample_rate = encoder->sample_rate;
        silence->nb_samples = int(samples);
        if (av_channel_layout_copy(&silence->ch_layout, &encoder->ch_layout) < 0 ||
            av_frame_get_buffer(silence.get(), 0) < 0) {
            return fail(noMemory());
        }
        av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, encoder->ch_layout.nb_channels,
                               encoder->sample_fmt);
        silence->pts = lane.nextPts;
        lane.nextPts += samples;
        return feedAudio(lane, silence.get());
    }

    // The replacement sound runs from 0 over the whole output, padded with silence.
    bool pumpReplacement(double until)
    {
        Lane* lane = nullptr;
        for (auto& candidate : m_lanes) {
            if (candidate->replacement) {
                lane = candidate.get();
            }
        }
        if (!lane) {
            return true;
        }
        const double total = m_totalLength;
        until = std::min(until, total);
        ReplacementInput& input = m_replacement;
        const AVStream* stream = input.context->streams[input.index];
        if (!input.decoder) {
            const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
            if (!codec) {
                return fail(QStringLiteral("The replacement sound cannot be decoded."));
            }
            if (!(input.decoder = openDecoder(codec, stream))) {
                return false;
            }
            const int64_t start = input.context->start_time != AV_NOPTS_VALUE ? input.context->start_time : 0;
            input.startTicks = av_rescale_q(start, AV_TIME_BASE_Q, stream->time_base);
            for (unsigned i = 0; i < input.context->nb_streams; ++i) {
                input.context->streams[i]->discard = int(i) == input.index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
            }
        }
        while (lane->fed < until - 1e-6 && !lane->chain.atEnd()) {
            if (!drainChain(*lane, until)) {
                return false;
            }
            if (lane->fed >= until - 1e-6 || lane->chain.atEnd()) {
                break;
            }
            if (input.ended) {
                if (!lane->chain.isBuilt()) { // nothing decodable at all: silence
                    AVCodecContext* encoder = lane->encoder.get();
                    QString error;
                    lane->chain.reset();
                    if (!lane->chain.buildSilence(total,
                                                  QString::fromLatin1(av_get_sample_fmt_name(encoder->sample_fmt)),
                                                  encoder->sample_rate, layoutText(encoder->ch_layout), 0, &error)) {
                        return fail(error);
                    }
                } else if (!lane->chain.isClosed()) {
                    lane->chain.close(AV_NOPTS_VALUE);
                } else {
                    break;
                }
                continue;
            }
            if (!m_control.waitWhilePaused()) {
                return false;
            }
            const int read = av_read_frame(input.context.get(), m_packet.get());
            const AVPacket* packet = nullptr;
            if (read >= 0 && m_packet->stream_index != input.index) {
                av_packet_unref(m_packet.get());
                continue;
            }
            if (read >= 0) {
                packet = m_packet.get();
            } else if (read != AVERROR_EOF) {
                return fail(QStringLiteral("The replacement sound could not be read (%1).").arg(errorText(read)));
            }
            avcodec_send_packet(input.decoder.get(), packet);
            av_packet_unref(m_packet.get());
            for (;;) {
                const int received = avcodec_receive_frame(input.decoder.get(), m_frame.get());
                if (received == AVERROR_EOF) {
                    input.ended = true;
                    break;
                }
                if (received < 0) {
                    break;
                }
                if (m_frame->best_effort_timestamp == AV_NOPTS_VALUE) {
                    av_frame_unref(m_frame.get());
                    continue;
                }
                m_frame->pts = m_frame->best_effort_timestamp - input.startTicks;
                if (!lane->chain.isBuilt()) {
                    QString error;
                    const QString length = QString::number(total, 'f', 6);
                    QString filters = m_job.replacementAudioFilter;
                    filters += (filters.isEmpty() ? QString() : QStringLiteral(",")) +
                               QStringLiteral("apad=whole_dur=%1,atrim=duration=%1").arg(length);
                    AVCodecContext* encoder = lane->encoder.get();
                    if (!lane->chain.buildAudio(m_frame.get(), stream->time_base, filters,
                                                QString::fromLatin1(av_get_sample_fmt_name(encoder->sample_fmt)),
                                                encoder->sample_rate, layoutText(encoder->ch_layout), 0, &error)) {
                        av_frame_unref(m_frame.get());
                        return fail(error);
                    }
                }
                lane->chain.push(m_frame.get());
                av_frame_unref(m_frame.get());
            }
            if (read == AVERROR_EOF) {
                input.ended = true;
            }
        }
        return true;
    }

    bool copyPacket(Lane& lane, const SourceInput& source)
    {
        AVPacket* packet = m_packet.get();
        const AVStream* input = source.context->streams[lane.inputIndex];
        const AVRational from = input->time_base;
        const AVRational to = lane.stream->time_base;
        const int64_t startTicks = av_rescale_q(source.startTime, AV_TIME_BASE_Q, from);
        const int64_t reference = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (reference == AV_NOPTS_VALUE) {
            return true;
        }
        if (packet->pts != AV_NOPTS_VALUE && double(packet->pts - startTicks) * av_q2d(from) >= m_section->end) {
            lane.inputDone = true;
            return true;
        }
        const int64_t offset = llrint((m_base - m_section->start) / av_q2d(to));
        av_packet_rescale_ts(packet, from, to);
        const int64_t start = av_rescale_q(startTicks, from, to);
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts += offset - start;
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts += offset - start;
        }
        if (!lane.shiftChosen) { // a merged source starts after what the previous one wrote
            lane.shiftChosen = true;
            const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            lane.copyShift = lane.lastDts != AV_NOPTS_VALUE && dts <= lane.lastDts ? lane.lastDts + 1 - dts : 0;
        }
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts += lane.copyShift;
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts += lane.copyShift;
            if (lane.lastDts != AV_NOPTS_VALUE && packet->dts <= lane.lastDts) {
                packet->dts = lane.lastDts + 1;
                if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) {
                    packet->pts = packet->dts;
                }
            }
            lane.lastDts = packet->dts;
        }
        packet->pos = -1;
        lane.fed = double((packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts) + packet->duration) * av_q2d(to);
        return mux(lane, packet);
    }

    bool encode(Lane& lane, const AVFrame* frame)
    {
        AVCodecContext* encoder = lane.encoder.get();
        const int sent = avcodec_send_frame(encoder, frame);
        if (sent < 0 && sent != AVERROR_EOF) {
            return fail(QStringLiteral("The %1 encoder failed (%2).")
                            .arg(QString::fromUtf8(encoder->codec->name), errorText(sent)));
        }
        for (;;) {
            const int received = avcodec_receive_packet(encoder, m_encoded.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return true;
            }
            if (received < 0) {
                return fail(QStringLiteral("The %1 encoder failed (%2).")
                                .arg(QString::fromUtf8(encoder->codec->name), errorText(received)));
            }
            av_packet_rescale_ts(m_encoded.get(), encoder->time_base, lane.stream->time_base);
            if (!mux(lane, m_encoded.get())) {
                return false;
            }
        }
    }

    bool mux(Lane& lane, AVPacket* packet)
    {
        if (m_control.cancelled) {
            av_packet_unref(packet);
            return false;
        }
        packet->stream_index = lane.stream->index;
        const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (at != AV_NOPTS_VALUE) {
            lane.written = std::max(lane.written, double(at + packet->duration) * av_q2d(lane.stream->time_base));
        }
        const int written = av_interleaved_write_frame(m_output.context, packet);
        if (written < 0) {
            return fail(writeError(written));
        }
        reportProgress();
        return true;
    }

    void reportProgress()
    {
        if (!m_callbacks.progress) {
            return;
        }
        double done = std::numeric_limits<double>::max();
        for (const auto& lane : m_lanes) { // the slowest stream says how far the output is
            done = std::min(done, lane->written);
        }
        m_callbacks.progress(std::clamp(done - m_sourceBase, 0.0, m_sourceTotal), m_sourceTotal);
    }

    const ConvertJob& m_job;
    TranscodeControl& m_control;
    const TranscodePipeline::Callbacks& m_callbacks;
    InterruptState m_interrupt;
    QString m_error;
    const AVOutputFormat* m_format = nullptr;
    std::vector<SourceInput> m_sources;
    std::vector<std::vector<ConvertJobSection>> m_sections;
    ReplacementInput m_replacement;
    double m_totalLength = 0.0;
    TranscodeOutput m_output;
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::vector<std::unique_ptr<SubtitleLane>> m_subtitles;
    std::vector<uint8_t> m_subtitleBuffer;
    QStringList m_exportNames; // export names given out or found taken
    size_t m_sourceIndex = 0;  // the source being read
    AVRational m_rate{25, 1};
    QString m_pixelFormat = QStringLiteral("yuv420p");
    BufferRef m_hwDevice;
    BufferRef m_hwFrames;
    QByteArray m_artwork;
    AVStream* m_artworkStream = nullptr;
    std::vector<std::pair<QString, Frame>> m_pictures;
    std::vector<TranscodeFilterChain::Overlay> m_overlays;
    TranscodeBitmapSubtitles m_burnIn; // the current source's bitmap subtitles to burn in
    std::deque<Frame> m_heldFrames;    // decoded pictures waiting for their subtitles
    const AVStream* m_heldStream = nullptr;
    double m_subtitleLead = 0.0; // seconds the demuxer reads past a held picture before it is released
    // Current section.
    ConvertJobSection m_current;                  // the section being converted, its end where the data ends
    const ConvertJobSection* m_section = nullptr; // &m_current while a section runs
    double m_base = 0.0;
    double m_sourceBase = 0.0;
    double m_sourceTotal = 0.0;
    // Reused for every packet and frame.
    Packet m_packet;
    Packet m_encoded{av_packet_alloc()};
    Frame m_frame;
    Frame m_filtered;
    Frame m_hwFrame;
    Frame m_feederFrame{av_frame_alloc()};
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
