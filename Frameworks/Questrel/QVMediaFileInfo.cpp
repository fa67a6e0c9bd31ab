/*
 * Probes a media file with FFmpeg and gathers the result into a QVMediaFileInfo holding one
 * ProgramInfo. The probe turns away unsuitable paths first, opens the container under a time limit
 * and a cancel flag, then walks the streams once, sorting them into video, audio and subtitle
 * lists while picking up cover art, length and recording time. Video streams wait in a local list
 * until the audio rates are summed, because a missing video rate is worked out from that sum.
 * Failures come back as null, with a sentence for the caller.
 */
#include "Questrel/QVMediaFileInfo.h"

#include "Questrel/FFmpegHandles.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/QVTextEncoding.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"

#include <QFileInfo>
#include <QSet>

extern "C" {
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kProbeTimeLimitUs = 30 * 1000 * 1000; // a probe never takes longer than this

// A "creation_time" tag ("2024-05-01T10:20:30.000000Z"); invalid when absent or unreadable.
QDateTime creationTimeOf(const QVariantMap& tags)
{
    QString text = tags.value(QStringLiteral("creation_time")).toString().trimmed();
    if (text.isEmpty()) {
        return {};
    }
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        // More than three digits of a second: the whole seconds are enough for an order.
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        // For "2024-05-01T10:20:30.000000Z" the point is at index 19, so the retry reads
        // "2024-05-01T10:20:30Z". The Z is put back because without it Qt would take the time as
        // local.
        if (point > 0) {
            const bool utc = text.endsWith(QLatin1Char('Z'));
            text = text.left(point) + (utc ? QStringLiteral("Z") : QString());
        }
        time = QDateTime::fromString(text, Qt::ISODate);
    }
    return time;
}

QVariantMap tagsOf(const AVDictionary* dict)
{
    QVariantMap tags;
    const AVDictionaryEntry* entry = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
    // moves on to the next. Keys that differ only in case fall together, and the later value wins.
    while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        tags.insert(QString::fromUtf8(entry->key).toLower(), QString::fromUtf8(entry->value));
    }
    return tags;
}

// "3/12" → 3 and 12.
void numberPair(const QString& text, int32_t& number, int32_t& count)
{
    // value() gives an empty string for a part that is not there, so "7" yields 7 and a count of
    // 0.
    const QStringList parts = text.split(QLatin1Char('/'));
    number = parts.value(0).trimmed().toInt();
    count = parts.value(1).trimmed().toInt();
}

ID3Info id3From(const QVariantMap& tags)
{
    ID3Info info;
    // A missing tag reads as an empty string, and toInt makes 0 of it, so absent numbers need no
    // check of their own.
    auto text = [&](const char* key) { return tags.value(QString::fromLatin1(key)).toString(); };
    info.title = text("title");
    info.artist = text("artist");
    info.album = text("album");
    info.albumArtist = text("album_artist");
    info.genre = text("genre");
    info.comment = text("comment");
    info.description = text("description");
    if (info.description.isEmpty()) {
        info.description = text("synopsis");
    }
    info.show = text("show");
    info.season = text("season_number").toInt();
    info.episode = text("episode_sort").toInt();
    info.releaseDate = text("date");
    info.year = info.releaseDate.left(4);
    if (info.year.isEmpty()) {
        info.year = text("year");
    }
    numberPair(text("track"), info.trackNumber, info.trackCount);
    numberPair(text("disc"), info.discNumber, info.discCount);
    const int mediaType = text("media_type").toInt();
    // Tested on the text, not the number: 0 is a value the tag can carry, and without the tag
    // videoKind must keep its default.
    if (!text("media_type").isEmpty()) {
        info.videoKind = mediaType;
    }
    info.definition = text("hd_video").toInt();
    return info;
}

// Converts a time in units of `base` to seconds: 180000 at 1/90000 gives 2.0. An unset time gives
// 0.0, which callers cannot tell from a real zero.
double seconds(int64_t value, AVRational base)
{
    if (value == AV_NOPTS_VALUE || base.den == 0) {
        return 0.0;
    }
    return double(value) * av_q2d(base);
}

// Rounds to the nearest integer, then down to an even one, and never below 2: 853.3 becomes 853,
// then 852.
int32_t even(double value)
{
    const auto rounded = int32_t(std::lround(value));
    return std::max(2, rounded - rounded % 2);
}

// Decides which streams get listed. A stream whose codec or basic format the probe could not
// determine is left out, as are data and attachment streams.
bool usable(const AVCodecParameters* par)
{
    switch (par->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return par->codec_id != AV_CODEC_ID_NONE && par->width > 0 && par->height > 0 && par->width <= 16384 &&
               par->height <= 16384;
    case AVMEDIA_TYPE_AUDIO:
        return par->codec_id != AV_CODEC_ID_NONE && par->sample_rate > 0 && par->ch_layout.nb_channels > 0;
    case AVMEDIA_TYPE_SUBTITLE:
        return par->codec_id != AV_CODEC_ID_NONE;
    default:
        return false;
    }
}

uint32_t fourCCOf(const AVCodecParameters* par)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(par->codec_id);
    return descriptor ? QVCodecTable::fourCCForFFmpegName(descriptor->name) : 0;
}

} // namespace

QVMediaFileInfo::QVMediaFileInfo(const QString& mediaFilePath) : m_path(mediaFilePath) {}

QVMediaFileInfo::~QVMediaFileInfo() = default;

QString QVMediaFileInfo::mediaFileName() const
{
    // completeBaseName cuts only the last extension: "a.b.mkv" gives "a.b".
    return m_name.isEmpty() ? QFileInfo(m_path).completeBaseName() : m_name;
}

std::shared_ptr<QVMediaFileInfo> QVMediaFileInfo::mediafileInfoAtchildFileIndex(size_t index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}

std::shared_ptr<QVMediaFileInfo> QVMediaFileInfo::create(const QString& path, int32_t fastLoadType, QString* error,
                                                         const std::atomic<bool>* cancel)
{
    QString why;
    // Every failing exit goes through here, so the log and the caller's `error` get the same
    // sentence; `error` may be null.
    auto fail = [&](const QString& sentence) -> std::shared_ptr<QVMediaFileInfo> {
        IM_Logger::share().logError("Probe of %s failed: %s", qUtf8Printable(LoggedValue::capped(path)),
                                    qUtf8Printable(sentence));
        if (error) {
            *error = sentence;
        }
        return nullptr;
    };
    const QFileInfo file(path);
    if (!file.exists()) {
        return fail(QStringLiteral("The file does not exist."));
    }
    if (file.isDir()) {
        return fail(QStringLiteral("The path is a folder, not a media file."));
    }
    if (!file.isFile()) {
        // A pipe or a device would block the probe or never end.
        return fail(QStringLiteral("The path is not a regular file."));
    }
    if (!file.isReadable()) {
        return fail(QStringLiteral("The file cannot be read: check its permissions."));
    }
    if (file.size() == 0) {
        return fail(QStringLiteral("The file is empty."));
    }

    // openInput gets the address of this state, so it is declared before ctx: locals are destroyed
    // in reverse order, and it outlives the context. The deadline is a point on the
    // av_gettime_relative clock, not a duration.
    QuestrelFF::InterruptState interrupt;
    interrupt.deadlineUs = av_gettime_relative() + kProbeTimeLimitUs;
    interrupt.cancel = cancel;
    QuestrelFF::Dictionary options;
    // probesize counts bytes and analyzeduration microseconds, which is why the same number serves
    // both. Any load type other than 1 gets the full probe.
    options.set("probesize", fastLoadType == 1 ? "2000000" : "10000000");
    options.set("analyzeduration", fastLoadType == 1 ? "2000000" : "10000000");
    QuestrelFF::FormatContext ctx = QuestrelFF::openInput(path, &interrupt, &options, &why);
    if (!ctx) {
        return fail(why);
    }
    const int found = avformat_find_stream_info(ctx.get(), nullptr);
    // Asked before `found` is looked at, so that a cancelled probe is reported as cancelled and
    // not as an unreadable file.
    if (cancel && cancel->load()) {
        return fail(QStringLiteral("The probe was cancelled."));
    }
    if (found < 0) {
        return fail(QStringLiteral("The file's streams could not be read (%1).").arg(QuestrelFF::errorText(found)));
    }

    auto info = std::make_shared<QVMediaFileInfo>(path);
    info->setFormatName(QString::fromLatin1(ctx->iformat->name));
    info->setBitRate(std::max<int64_t>(0, ctx->bit_rate));
    info->setIsSeekable(ctx->pb && (ctx->pb->seekable & AVIO_SEEKABLE_NORMAL) &&
                        !(ctx->iformat->flags & AVFMT_NOTIMESTAMPS));
    const QVariantMap tags = tagsOf(ctx->metadata);
    info->setTags(tags);
    info->setID3Info(id3From(tags));

    // Stream ids: the container's own where it numbers its streams uniquely, else the index.
    bool useContainerIDs = (ctx->iformat->flags & AVFMT_SHOW_IDS) != 0;
    QSet<int> ids;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        ids.insert(ctx->streams[i]->id);
    }
    // One repeated id rules out the container's ids for the whole file: streams with ids 0 and 0
    // leave a set of size 1 against 2 streams, so the indexes 0 and 1 are used. Mixing both kinds
    // could make two streams collide.
    useContainerIDs = useContainerIDs && ids.size() == int(ctx->nb_streams);
    auto idOf = [&](const AVStream* st) { return useContainerIDs ? st->id : st->index; };

    auto program = std::make_shared<ProgramInfo>();
    double length = ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0 ? double(ctx->duration) / AV_TIME_BASE : 0;
    int64_t audioRates = 0;
    int bestVideo = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // FFmpeg treats a cover picture as a video stream and may pick it as the best one. With -1 no
    // index matches below, and the videos keep their file order.
    if (bestVideo >= 0 && (ctx->streams[bestVideo]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        bestVideo = -1;
    }
    const int bestAudio = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    std::vector<VideoStreamInfo> videos;

    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        // Needed only when the container states no length: the first stream with a positive
        // duration supplies it, and the test then stays false.
        if (length <= 0) {
            length = std::max(length, seconds(st->duration, st->time_base));
        }
        // Handled before the usable check and left with continue, so a cover never shows up as a
        // video stream. The first picture that decodes wins; its image and bytes are stored
        // together, and the QByteArray is a copy that survives ctx.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            if (info->artwork().isNull() && st->attached_pic.size > 0) {
                const QByteArray data(reinterpret_cast<const char*>(st->attached_pic.data), st->attached_pic.size);
                const QImage image = QImage::fromData(data);
                if (!image.isNull()) {
                    info->setArtwork(image);
                    info->setArtworkData(data);
                }
            }
            continue;
        }
        if (!usable(par)) {
            continue;
        }
        const QVariantMap streamTags = tagsOf(st->metadata);
        const QString language = streamTags.value(QStringLiteral("language")).toString();
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (!info->recordingTime().isValid()) {
                info->setRecordingTime(creationTimeOf(streamTags));
            }
            VideoStreamInfo video;
            video.ID = idOf(st);
            video.fourCC = fourCCOf(par);
            video.bitRate = par->bit_rate;
            const AVRational rate = av_guess_frame_rate(ctx.get(), const_cast<AVStream*>(st), nullptr);
            video.videoSrcInfo = {par->width, par->height, rate.den > 0 ? av_q2d(rate) : 0.0};
            video.rotate = QuestrelFF::clockwiseRotation(st);
            AVRational sar = av_guess_sample_aspect_ratio(ctx.get(), const_cast<AVStream*>(st), nullptr);
            // An unknown sample aspect ratio counts as square pixels. For 720x576 at 64:45 the
            // display size becomes 1024x576, while videoSrcInfo keeps the coded 720x576.
            const double aspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
            int32_t w = even(par->width * aspect);
            int32_t h = even(par->height);
            // The pixel aspect belongs to the picture as stored, so the width is stretched first
            // and the sides are swapped after: 1920x1080 turned by 90 shows as 1080x1920.
            if (video.rotate == 90 || video.rotate == 270) {
                std::swap(w, h);
            }
            video.displayWidth = w;
            video.displayHeight = h;
            // The best video stream goes to the front, so it comes first in the program's list
            // whatever its place in the file.
            if (int(i) == bestVideo) {
                videos.insert(videos.begin(), video);
            } else {
                videos.push_back(video);
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            AudioStreamInfo audio;
            audio.ID = idOf(st);
            audio.fourCC = fourCCOf(par);
            audio.bitRate = par->bit_rate;
            audio.audioInfo = {par->sample_rate, par->ch_layout.nb_channels};
            audio.language = language;
            audio.title = streamTags.value(QStringLiteral("title")).toString();
            audioRates += std::max<int64_t>(0, par->bit_rate);
            // Stores the ID from idOf, not FFmpeg's index, so that it can be matched against the
            // entries of audioStreamInfos.
            if (int(i) == bestAudio) {
                program->bestAudioStreamID = audio.ID;
            }
            program->audioStreamInfos.append(audio);
        } else {
            SubPicStreamInfo sub;
            sub.ID = idOf(st);
            sub.fourCC = fourCCOf(par);
            sub.languageDesc = language;
            sub.streamName = streamTags.value(QStringLiteral("title")).toString();
            sub.streamDescription = sub.streamName;
            program->subPicStreamInfos.append(sub);
        }
    }
    // Runs after the stream loop because audio streams may follow the video. At a container rate
    // of 5000000 with audio at 192000 and 128000, a video without a rate gets 4680000; the clamp
    // covers audio rates that add up to more than the container's.
    for (VideoStreamInfo& video : videos) {
        if (video.bitRate <= 0 && info->bitRate() > 0) {
            video.bitRate = std::max<int64_t>(0, info->bitRate() - audioRates); // container rate minus audio
        }
        program->videoStreamInfos.append(video);
    }
    // Covers were skipped above and do not count, so a file with nothing but a picture fails here.
    if (program->videoStreamInfos.count() == 0 && program->audioStreamInfos.count() == 0 &&
        program->subPicStreamInfos.count() == 0) {
        return fail(QStringLiteral("The file has no video, audio or subtitle stream that can be read."));
    }
    if (program->videoStreamInfos.count() == 0 && program->audioStreamInfos.count() == 0) {
        // A subtitle file: remember the character set its text is in.
        info->setCharacterEncoding(QVTextEncoding::detectCharacterEncodingOfFile(path));
    }
    // Keeps NaN, infinite and negative lengths out of the program; 0 stands for unknown.
    program->mediaLength = std::isfinite(length) ? std::max(0.0, length) : 0.0;
    program->bitrate = info->bitRate();
    for (unsigned c = 0; c < ctx->nb_chapters; ++c) {
        const AVChapter* chapter = ctx->chapters[c];
        program->chapterStarts.push_back(std::max(0.0, seconds(chapter->start, chapter->time_base)));
    }
    // Containers need not list chapters in time order. A negative or unset start has already
    // become 0.0 and sorts to the front.
    std::sort(program->chapterStarts.begin(), program->chapterStarts.end());
    // The stream loop had first say; the container's tag and then the file's modification time
    // only fill a gap.
    if (!info->recordingTime().isValid()) {
        info->setRecordingTime(creationTimeOf(tags));
    }
    if (!info->recordingTime().isValid()) {
        info->setRecordingTime(QFileInfo(path).lastModified());
    }
    info->addProgramInfo(program);
    return info;
}
