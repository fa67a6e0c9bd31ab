#include "Velmora/ConvertJobBuilder.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVCodecTable.h"
#include "Questrel/QVContainerTable.h"
#include "Questrel/QVEditGraph.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Questrel/QuestrelGeometry.h"
#include "Velmora/ConvertJobCheck.h"
#include "Velmora/ConvertJobFolders.h"
#include "Velmora/ConvertJobPaths.h"
#include "Velmora/ConvertWatermark.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatItem.h"
#include "Velmora/Velmora.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/hwcontext.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

constexpr double kTimeSlack = 0.001; // seconds: section bounds this close count as equal

// What a build reads besides the item: the formats and the two conversion settings, taken from
// the options or, where the caller left them empty, from the shared manager and the stored settings.
struct BuildInputs {
    const EncFormatMgr* manager = nullptr;
    const FormatCatalogue* catalogue = nullptr;
    bool keepMediaMetadata = false;
    bool writeChapters = true;

    explicit BuildInputs(const ConvertJobBuilder::Options& options)
        : manager(options.formats ? options.formats : EncFormatMgr::sharedManager()),
          catalogue(manager && manager->isLoaded() ? manager->catalogue().get() : nullptr),
          keepMediaMetadata(options.keepMediaMetadata.value_or(
              Velmora::readSetting(Velmora::convertedKeepMediaMetadataKey(), false).toBool())),
          writeChapters(options.writeChapters.value_or(
              Velmora::readSetting(Velmora::convertedOpenChapterOfDvdKey(), true).toBool()))
    {
    }

    std::shared_ptr<FormatItem> formatOf(const IM_MediaItem& item) const
    {
        return manager && item.formatId() != 0 ? manager->formatItemForID(item.formatId()) : nullptr;
    }
};

QString muxerFor(const FormatCatalogue* formats, uint32_t containerFourCC)
{
    if (formats) {
        if (const FormatContainerInfo* info = formats->container(containerFourCC); info && !info->muxer.isEmpty()) {
            return info->muxer;
        }
    }
    const QVContainerEntry* entry = QVContainerTable::entryForFourCC(containerFourCC);
    return entry ? QString::fromLatin1(entry->muxer) : QString();
}

// The FFmpeg encoder this machine has for a codec FourCC in a container (big-endian PCM in AIFF
// and AU); empty when it has none.
QString encoderFor(const FormatCatalogue* formats, uint32_t fourCC, uint32_t containerFourCC)
{
    if (formats) {
        if (const FormatCodecInfo* info = formats->codec(fourCC)) {
            return info->isAvailable() ? info->containerEncoders.value(containerFourCC, info->availableEncoder)
                                       : QString();
        }
    }
    const QVCodecEntry* entry = QVCodecTable::entryForFourCC(fourCC);
    const AVCodecDescriptor* descriptor = entry ? avcodec_descriptor_get_by_name(entry->ffmpegName) : nullptr;
    const AVCodec* codec = descriptor ? avcodec_find_encoder(descriptor->id) : nullptr;
    return codec ? QString::fromLatin1(codec->name) : QString();
}

bool isMp4Family(const QString& muxer)
{
    static const QStringList kFamily{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("ipod"),
                                     QStringLiteral("3gp"), QStringLiteral("3g2")};
    return kFamily.contains(muxer);
}

QString subtitleEncoderFor(uint32_t containerFourCC)
{
    if (containerFourCC == QVFourCC("MMP4") || containerFourCC == QVFourCC("MMOV") ||
        containerFourCC == QVFourCC("MM4V")) {
        return QStringLiteral("mov_text");
    }
    if (containerFourCC == QVFourCC("MMKV") || containerFourCC == QVFourCC("MMKA")) {
        return QStringLiteral("ass");
    }
    return {};
}

const VideoStreamInfo* selectedVideo(const IM_MediaItem& item)
{
    const auto program = item.programInfo();
    if (!program) {
        return nullptr;
    }
    for (const VideoStreamInfo& video : program->videoStreamInfos) {
        if (video.ID == item.iDOfSelectedVideoStream()) {
            return &video;
        }
    }
    return program->videoStreamInfos.itemAtIndex(0);
}

const AudioStreamInfo* selectedAudio(const IM_MediaItem& item)
{
    const auto program = item.programInfo();
    if (!program) {
        return nullptr;
    }
    for (const int32_t id : {item.iDOfSelectedAudioStream(), program->bestAudioStreamID}) {
        for (const AudioStreamInfo& audio : program->audioStreamInfos) {
            if (id >= 0 && audio.ID == id) {
                return &audio;
            }
        }
    }
    return program->audioStreamInfos.itemAtIndex(0);
}

bool cropApplies(const tagMediaInfo& info)
{
    const tagRECT& crop = info.crop;
    if (crop.isEmpty() || info.srcWidth <= 0 || info.srcHeight <= 0) {
        return false;
    }
    return crop.left > 0 || crop.top > 0 || crop.right < info.srcWidth || crop.bottom < info.srcHeight;
}

// A subtitle the user asked to see burnt in: an internal track by index, or an external file.
bool burnInRequested(const IM_MediaItem& item)
{
    if (item.isNoSubtitle()) {
        return false;
    }
    const bool external = item.useExternalSubtitle() && !item.externalSubtitlePath().isEmpty() &&
                          QFileInfo::exists(item.externalSubtitlePath());
    return external || item.indexOfSelectedSubtitle() >= 0;
}

// The stream id of an internal bitmap subtitle to burn in; -1 when none is asked for or the burn-in
// is text (the video filter draws those) or an external file.
int bitmapBurnInOf(const IM_MediaItem& item)
{
    const bool external = item.useExternalSubtitle() && !item.externalSubtitlePath().isEmpty() &&
                          QFileInfo::exists(item.externalSubtitlePath());
    const int index = item.indexOfSelectedSubtitle();
    const auto& tracks = item.mediaInfo()->subtitleTracks;
    if (item.isNoSubtitle() || external || index < 0 || size_t(index) >= tracks.size() ||
        QVCodecTable::subtitleCanExport(tracks[size_t(index)].fourCC)) {
        return -1;
    }
    return tracks[size_t(index)].streamID;
}

QString replacementAudioOf(const IM_MediaItem& item)
{
    const tagMediaInfo& info = *item.mediaInfo();
    if (info.keepOwnSound != 0 || info.replacementAudioPath.isEmpty() ||
        !QFileInfo(info.replacementAudioPath).isFile()) {
        return {};
    }
    return info.replacementAudioPath;
}

// The kept stretches in list order, cut to the source; the whole source when none is left.
std::vector<TrimSection> sectionsOf(const IM_MediaItem& item)
{
    std::vector<TrimSection> sections;
    const double sourceEnd = item.length() > 0.0 ? item.begin() + item.length() : 0.0;
    for (const auto& section : item.trimSections()) {
        if (!section) {
            continue;
        }
        const double start = std::max(0.0, section->start());
        const double end = sourceEnd > 0.0 ? std::min(section->end(), sourceEnd) : section->end();
        if (end - start > kTimeSlack) {
            sections.emplace_back(start, end - start);
        }
    }
    if (sections.empty() && item.length() > 0.0) {
        sections.emplace_back(item.begin(), item.length());
    }
    return sections;
}

bool sectionsAreWhole(const IM_MediaItem& item)
{
    const std::vector<TrimSection> sections = sectionsOf(item);
    if (sections.size() != 1) {
        return false;
    }
    return std::abs(sections.front().start() - item.begin()) <= kTimeSlack &&
           sections.front().end() >= item.begin() + item.length() - kTimeSlack;
}

bool videoEdited(const IM_MediaItem& item)
{
    const tagMediaInfo& info = *item.mediaInfo();
    const tagEffectData& effect = info.effect;
    return cropApplies(info) || !info.rotation.isIdentity() || !effect.effectID.isEmpty() || effect.enhance != 0 ||
           effect.brightness != 0 || effect.contrast != 0 || effect.saturation != 0 || effect.deinterlace != 0 ||
           item.enableWatermark() || burnInRequested(item) || info.encodeParam.bUse2Dto3D != 0 ||
           !sectionsAreWhole(item);
}

bool audioEdited(const IM_MediaItem& item)
{
    return item.effect()->volume != 100 || !replacementAudioOf(item).isEmpty() || !sectionsAreWhole(item);
}

// Whether two merge children's streams can follow each other in one copied stream.
bool sameVideo(const IM_MediaItem& a, const IM_MediaItem& b)
{
    const VideoStreamInfo* x = selectedVideo(a);
    const VideoStreamInfo* y = selectedVideo(b);
    return x && y && x->fourCC == y->fourCC && x->videoSrcInfo.width == y->videoSrcInfo.width &&
           x->videoSrcInfo.height == y->videoSrcInfo.height &&
           std::abs(x->videoSrcInfo.fps - y->videoSrcInfo.fps) < 0.01;
}

bool sameAudio(const IM_MediaItem& a, const IM_MediaItem& b)
{
    const AudioStreamInfo* x = selectedAudio(a);
    const AudioStreamInfo* y = selectedAudio(b);
    return x && y && x->fourCC == y->fourCC && x->audioInfo == y->audioInfo;
}

std::vector<int> audioStreamIdsOf(const IM_MediaItem& item, bool multiTrack)
{
    std::vector<int> ids;
    if (multiTrack) {
        for (const tagAudioTrackEntry& track : item.mediaInfo()->audioTracks) {
            if (track.selected == 1) {
                ids.push_back(track.streamID);
            }
        }
    }
    if (ids.empty() && item.iDOfSelectedAudioStream() >= 0) {
        ids.push_back(item.iDOfSelectedAudioStream());
    }
    return ids;
}

QString isoLanguage(const QString& text)
{
    static const QRegularExpression kCode(QStringLiteral("^[a-z]{2,3}$"));
    return kCode.match(text).hasMatch() ? text : QString();
}

std::vector<ConvertJobSubtitle> keptSubtitlesOf(const IM_MediaItem& item)
{
    std::vector<ConvertJobSubtitle> kept;
    if (!item.isKeepAllSubtitle()) {
        return kept;
    }
    // Only text tracks: the output carries them as text, and a bitmap track cannot become text.
    for (const tagSubtitleTrackEntry& track : item.mediaInfo()->subtitleTracks) {
        if (track.keep == 1 && QVCodecTable::subtitleCanExport(track.fourCC)) {
            kept.push_back({item.mediaPath(), track.streamID, isoLanguage(track.language)});
        }
    }
    for (const tagExternalSubtitleEntry& entry : item.mediaInfo()->externalSubtitles) {
        if (entry.track.keep == 1 && QFileInfo(entry.path).isFile()) {
            kept.push_back({entry.path, -1, isoLanguage(entry.track.language)});
        }
    }
    return kept;
}

// The sample rate nearest to `rate` that the encoder takes.
int supportedSampleRate(const QString& encoderName, int rate)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.toUtf8().constData());
    if (!codec || !codec->supported_samplerates || rate <= 0) {
        return rate;
    }
    int best = codec->supported_samplerates[0];
    for (const int* candidate = codec->supported_samplerates; *candidate != 0; ++candidate) {
        if (std::abs(*candidate - rate) < std::abs(best - rate)) {
            best = *candidate;
        }
    }
    return best;
}

// 1, 2 or 6 channels, as many as the source has within what the encoder takes.
int supportedChannels(const QString& encoderName, int channels)
{
    int wanted = channels <= 1 ? 1 : channels >= 6 ? 6 : 2;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.toUtf8().constData());
    if (!codec || !codec->ch_layouts) {
        return wanted;
    }
    auto takes = [codec](int count) {
        for (const AVChannelLayout* layout = codec->ch_layouts; layout->nb_channels != 0; ++layout) {
            if (layout->nb_channels == count) {
                return true;
            }
        }
        return false;
    };
    for (const int count : {wanted, 2, 1}) {
        if (takes(count)) {
            return count;
        }
    }
    return wanted;
}

QString pixelFormatFor(const QString& encoderName)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.toUtf8().constData());
    if (codec && codec->pix_fmts && codec->pix_fmts[0] != AV_PIX_FMT_NONE) {
        if (const char* name = av_get_pix_fmt_name(codec->pix_fmts[0])) {
            return QString::fromLatin1(name);
        }
    }
    return QStringLiteral("yuv420p");
}

// The output picture: the record's size, else the size the list settled, else the source's
// (cropped) picture; even sizes.
QSize outputSizeOf(const IM_MediaItem& item, const tagEncodeParamEx& param)
{
    const tagMediaInfo& info = *item.mediaInfo();
    QSize size(param.video.width, param.video.height);
    if (size.width() <= 0 || size.height() <= 0) {
        size = QSize(info.dstWidth, info.dstHeight);
    }
    if (size.width() <= 0 || size.height() <= 0) {
        size = cropApplies(info) ? QSize(info.crop.width(), info.crop.height()) : QSize(info.srcWidth, info.srcHeight);
    }
    if (size.width() <= 0 || size.height() <= 0) {
        return {};
    }
    return QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1));
}

// Draws the item's watermark at the output size into a PNG in `folder`; opacity in the alpha.
bool renderWatermark(const IM_MediaItem& item, QSize output, const QString& folder, int index,
                     std::vector<ConvertJobOverlay>& overlays, QString* error)
{
    QPoint at;
    const QImage picture = ConvertWatermark::render(item, output, &at, error);
    if (picture.isNull()) {
        return error->isEmpty(); // nothing to show is no failure
    }
    const QString path = QStringLiteral("%1/watermark-%2.png").arg(folder).arg(index);
    if (!picture.save(path, "PNG")) {
        *error = QStringLiteral("The watermark could not be prepared: \"%1\" cannot be written.").arg(path);
        return false;
    }
    overlays.push_back({path, at.x(), at.y()});
    return true;
}

// Container tags: the source's own (when they are kept) overlaid by the item's tag fields.
std::vector<std::pair<QString, QString>> metadataOf(const IM_MediaItem& item, const IM_MediaItem& firstSource,
                                                    bool keepSourceTags)
{
    std::vector<std::pair<QString, QString>> tags;
    auto put = [&tags](const QString& key, const QString& value) {
        if (value.isEmpty()) {
            return;
        }
        for (auto& tag : tags) {
            if (tag.first == key) {
                tag.second = value;
                return;
            }
        }
        tags.emplace_back(key, value);
    };
    if (keepSourceTags && firstSource.mediaFileInfo()) {
        // The muxer writes its own brand and writer; copied ones would describe the source file.
        static const QStringList kOwnedByMuxer{QStringLiteral("major_brand"), QStringLiteral("minor_version"),
                                               QStringLiteral("compatible_brands"), QStringLiteral("encoder")};
        const QVariantMap source = firstSource.mediaFileInfo()->tags();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            if (!kOwnedByMuxer.contains(it.key())) {
                put(it.key(), it.value().toString());
            }
        }
    }
    const ID3Info& id3 = *item.id3Info();
    auto pair = [](int32_t number, int32_t count) {
        if (number <= 0) {
            return QString();
        }
        return count > 0 ? QStringLiteral("%1/%2").arg(number).arg(count) : QString::number(number);
    };
    put(QStringLiteral("title"), id3.title);
    put(QStringLiteral("artist"), id3.artist);
    put(QStringLiteral("album"), id3.album);
    put(QStringLiteral("album_artist"), id3.albumArtist);
    put(QStringLiteral("date"), id3.releaseDate.isEmpty() ? id3.year : id3.releaseDate);
    put(QStringLiteral("genre"), id3.genre);
    put(QStringLiteral("comment"), id3.comment);
    put(QStringLiteral("description"), id3.description);
    put(QStringLiteral("show"), id3.show);
    put(QStringLiteral("season_number"), id3.season > 0 ? QString::number(id3.season) : QString());
    put(QStringLiteral("episode_sort"), id3.episode > 0 ? QString::number(id3.episode) : QString());
    put(QStringLiteral("track"), pair(id3.trackNumber, id3.trackCount));
    put(QStringLiteral("disc"), pair(id3.discNumber, id3.discCount));
    return tags;
}

bool fail(QString* error, const QString& sentence)
{
    if (error) {
        *error = sentence;
    }
    return false;
}

// The source's attached picture as a file of the job's folder; empty with a sentence on failure.
QString writeSourceArtwork(const QByteArray& data, const QString& folder, QString* error)
{
    const bool png = data.startsWith("\x89PNG");
    const QString path = folder + (png ? QStringLiteral("/cover.png") : QStringLiteral("/cover.jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(data) != data.size() || !file.flush()) {
        fail(error, QStringLiteral("The cover picture of the source cannot be prepared: %1.").arg(file.errorString()));
        return {};
    }
    return path;
}

// Checks the output path against the sources; the folder must exist and take a new file.
bool checkOutput(const QString& outputFile, const QStringList& inputs, QString* error)
{
    const QFileInfo output(outputFile);
    if (outputFile.isEmpty() || output.fileName().isEmpty()) {
        return fail(error, QStringLiteral("The output file has no name."));
    }
    if (output.isDir()) {
        return fail(error, QStringLiteral("The output \"%1\" is a folder, not a file.").arg(outputFile));
    }
    const QString target = ConvertJobPaths::resolved(outputFile);
    for (const QString& input : inputs) {
        if (!input.isEmpty() && QFileInfo::exists(input) && ConvertJobPaths::resolved(input) == target) {
            return fail(error, QStringLiteral("The output file cannot be the source file."));
        }
    }
    const QString folder = output.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return fail(error, QStringLiteral("The output folder \"%1\" does not exist.").arg(folder));
    }
    // Tried rather than asked: permission bits say nothing of read-only mounts or of root.
    QTemporaryFile probe(folder + QStringLiteral("/.velmora-write-XXXXXX"));
    if (!probe.open()) {
        return fail(error, QStringLiteral("The output folder \"%1\" cannot be written to.").arg(folder));
    }
    return true;
}

} // namespace

std::optional<ConvertJob> ConvertJobBuilder::build(const IM_MediaItem& item, const QString& outputFile,
                                                   const Options& options, QString* error)
{
    const BuildInputs given(options);
    const tagEncodeParamEx& param = *item.encodeParam();
    if (param.containerFourCC == 0) {
        fail(error, QStringLiteral("The output format is not set."));
        return std::nullopt;
    }
    ConvertJob job;
    job.muxer = muxerFor(given.catalogue, param.containerFourCC);
    if (job.muxer.isEmpty() || !av_guess_format(job.muxer.toUtf8().constData(), nullptr, nullptr)) {
        fail(error, QStringLiteral("The output container is not available on this computer."));
        return std::nullopt;
    }
    bool wantVideo = param.VideoDisable == 0 && param.video.fourCC != 0;
    bool wantAudio = param.AudioDisable == 0 && param.audio.fourCC != 0;
    if (!wantVideo && !wantAudio) {
        fail(error, QStringLiteral("The output format writes neither video nor audio."));
        return std::nullopt;
    }

    std::vector<const IM_MediaItem*> inputs;
    if (item.hasChild()) {
        for (const auto& child : item.children()) {
            if (child) {
                inputs.push_back(child.get());
            }
        }
    } else {
        inputs.push_back(&item);
    }
    if (inputs.empty()) {
        fail(error, QStringLiteral("The merged item has no file to convert."));
        return std::nullopt;
    }
    QStringList inputPaths;
    for (const IM_MediaItem* input : inputs) {
        inputPaths << input->mediaPath();
        if (input->useExternalSubtitle()) {
            inputPaths << input->externalSubtitlePath();
        }
    }
    const QString replacement = replacementAudioOf(item);
    inputPaths << replacement;
    if (!checkOutput(outputFile, inputPaths, error)) {
        return std::nullopt;
    }
    for (const IM_MediaItem* input : inputs) {
        if (sectionsOf(*input).empty()) {
            fail(error, QStringLiteral("The length of \"%1\" is not known, so it cannot be converted.")
                            .arg(QFileInfo(input->mediaPath()).fileName()));
            return std::nullopt;
        }
    }

    // A part no source has is left out rather than written empty.
    wantVideo = wantVideo && std::any_of(inputs.begin(), inputs.end(), [](auto input) { return input->hasVideo(); });
    wantAudio = wantAudio && (!replacement.isEmpty() ||
                              std::any_of(inputs.begin(), inputs.end(), [](auto input) { return input->hasAudio(); }));
    if (!wantVideo && !wantAudio) {
        fail(error, QStringLiteral("The source has neither a picture nor a sound that the output format takes."));
        return std::nullopt;
    }

    // Stream copy: the record allows it and nothing edits that part (the children of a merge must
    // also be alike, or the copied streams would not follow each other).
    const tagMediaInfo& record = *item.mediaInfo();
    const std::shared_ptr<FormatItem> format = given.formatOf(item);
    const QVContainerEntry* container = QVContainerTable::entryForFourCC(param.containerFourCC);
    const bool multiTrack = record.bMultiTrack != 0 && (container ? container->multiTrack : false);
    bool copyVideo = wantVideo && record.bVideoCopied != 0;
    bool copyAudio = wantAudio && record.bAudioCopied != 0 && replacement.isEmpty() && !multiTrack;
    for (const IM_MediaItem* input : inputs) {
        const tagMediaInfo& info = *input->mediaInfo();
        copyVideo = copyVideo && input->hasVideo() && info.bVideoCopied != 0 && !videoEdited(*input);
        copyAudio = copyAudio && input->hasAudio() && info.bAudioCopied != 0 && !audioEdited(*input);
        if (item.hasChild()) {
            copyVideo = copyVideo && sameVideo(*input, *inputs.front());
            copyAudio = copyAudio && sameAudio(*input, *inputs.front());
        }
    }

    auto encoder = [&](uint32_t fourCC, bool copied, QString* name) {
        *name = encoderFor(given.catalogue, fourCC, param.containerFourCC);
        if (name->isEmpty() && copied) {
            // Copied packets need no encoder; the codec's name keeps the part in the output.
            const QVCodecEntry* entry = QVCodecTable::entryForFourCC(fourCC);
            *name = entry ? QString::fromLatin1(entry->ffmpegName) : QString();
        }
        if (name->isEmpty()) {
            return fail(error, QStringLiteral("No encoder for %1 is available on this computer.")
                                   .arg(QVCodecTable::displayName(fourCC).trimmed()));
        }
        return true;
    };
    if ((wantVideo && !encoder(param.video.fourCC, copyVideo, &job.videoEncoder)) ||
        (wantAudio && !encoder(param.audio.fourCC, copyAudio, &job.audioEncoder))) {
        return std::nullopt;
    }

    // The tag phones and TV boxes insist on in MP4 and QuickTime files ("hvc1" for HEVC).
    if (wantVideo && (job.muxer == QStringLiteral("mp4") || job.muxer == QStringLiteral("mov"))) {
        if (const FormatCatalogue* formats = given.catalogue) {
            if (const FormatCodecInfo* info = formats->codec(param.video.fourCC); info && info->mp4Tag.size() == 4) {
                job.videoCodecTag = info->mp4Tag;
            }
        }
    }

    // The output's sizes and rates: zeros in the record follow the (first) source.
    job.encodeParam = param;
    const IM_MediaItem& first = *inputs.front();
    QSize size;
    if (wantVideo) {
        size = outputSizeOf(item, param);
        if (size.isEmpty()) {
            size = outputSizeOf(first, param);
        }
        if (size.isEmpty()) {
            fail(error, QStringLiteral("The picture size of the output is not known."));
            return std::nullopt;
        }
        job.encodeParam.video.width = size.width();
        job.encodeParam.video.height = size.height();
        if (job.encodeParam.video.frameRate <= 0.0) {
            job.encodeParam.video.frameRate = first.mediaInfo()->srcFrameRate;
        }
        job.pixelFormat = pixelFormatFor(job.videoEncoder);
    }
    int sampleRate = 0;
    int channels = 0;
    if (wantAudio) {
        const AudioStreamInfo* audio = selectedAudio(first);
        sampleRate = param.audio.sampleRate > 0 ? param.audio.sampleRate
                     : first.mediaInfo()->audioSampleRate > 0
                         ? first.mediaInfo()->audioSampleRate
                         : (audio && audio->audioInfo.sampleRate > 0 ? audio->audioInfo.sampleRate : 48000);
        channels = param.audio.channels > 0 ? param.audio.channels
                   : first.mediaInfo()->audioChannels > 0
                       ? first.mediaInfo()->audioChannels
                       : (audio && audio->audioInfo.channels > 0 ? audio->audioInfo.channels : 2);
        if (!copyAudio) {
            sampleRate = supportedSampleRate(job.audioEncoder, sampleRate);
            channels = supportedChannels(job.audioEncoder, channels);
        }
        job.encodeParam.audio.sampleRate = sampleRate;
        job.encodeParam.audio.channels = channels;
    }

    // Watermark pictures live in a private folder of the job.
    std::unique_ptr<QTemporaryDir> folder;
    auto jobFolder = [&folder, error]() -> QString {
        if (!folder) {
            QString why;
            folder = ConvertJobFolders::create(&why);
            if (!folder) {
                fail(error, QStringLiteral("A temporary folder for the conversion cannot be made: %1.").arg(why));
                return {};
            }
        }
        return folder->path();
    };

    int overlayIndex = 0;
    for (const IM_MediaItem* input : inputs) {
        ConvertJobSource source;
        source.path = input->mediaPath();
        if (const auto program = input->programInfo();
            program && program->ID > 0 && QVIFOFileInfo::isIFOFileInfo(input->mediaFileInfo().get())) {
            source.dvdTitle = program->ID; // the disc's path with the title read from it
            source.chapterStarts = program->chapterStarts;
        }
        source.videoStreamId = input->iDOfSelectedVideoStream();
        source.audioStreamIds = audioStreamIdsOf(*input, multiTrack);
        source.length = input->length();
        source.copyVideo = copyVideo;
        source.copyAudio = copyAudio;

        QString effectFilter;
        if (const QString id = input->effect()->effectID; !id.isEmpty()) {
            effectFilter = options.effectFilters.value(id);
            if (effectFilter.isEmpty()) {
                IM_Logger::share().logError("Unknown video effect %s of %s; left out.", qUtf8Printable(id),
                                            qUtf8Printable(input->mediaPath()));
            }
        }
        for (const TrimSection& trim : sectionsOf(*input)) {
            QVEditGraphOptions graph;
            graph.outputSize = size;
            graph.section = &trim;
            graph.pixelFormat = job.pixelFormat.isEmpty() ? QStringLiteral("yuv420p") : job.pixelFormat;
            graph.effectFilter = effectFilter;
            ConvertJobSection section;
            section.start = trim.start();
            section.end = trim.end();
            if (wantVideo && input->hasVideo()) {
                section.videoFilter = QVEditGraph::videoFilter(*input, graph);
            }
            if (wantAudio) {
                section.audioFilter = QVEditGraph::audioFilter(*input, graph, sampleRate, channels);
            }
            source.sections.push_back(section);
        }

        if (wantVideo && input->enableWatermark()) {
            const QString path = jobFolder();
            if (path.isEmpty() || !renderWatermark(*input, size, path, overlayIndex++, source.overlays, error)) {
                return std::nullopt;
            }
        }
        source.keptSubtitles = keptSubtitlesOf(*input);
        if (wantVideo) {
            source.burnSubtitleStreamId = bitmapBurnInOf(*input);
        }
        job.sources.push_back(std::move(source));
    }

    job.subtitleEncoder = subtitleEncoderFor(param.containerFourCC);
    const bool anyKept = std::any_of(job.sources.begin(), job.sources.end(),
                                     [](const ConvertJobSource& s) { return !s.keptSubtitles.empty(); });
    if (job.subtitleEncoder.isEmpty() || !anyKept) {
        job.subtitleEncoder.clear();
        for (ConvertJobSource& source : job.sources) {
            source.keptSubtitles.clear();
        }
    }

    if (wantAudio && !replacement.isEmpty()) {
        job.replacementAudioPath = replacement;
        if (item.effect()->volume != 100) {
            job.replacementAudioFilter = QStringLiteral("volume=%1").arg(item.effect()->volume / 100.0, 0, 'f', 3);
        }
    }

    if (options.supportMetadata && container && container->tags) {
        job.metadata = metadataOf(item, first, given.keepMediaMetadata);
        const QString picture = item.id3Info()->picturePath;
        if (!picture.isEmpty() && QFileInfo(picture).isFile()) {
            job.artworkPath = picture;
        } else if (const auto info = first.mediaFileInfo(); info && !info->artworkData().isEmpty()) {
            // The source's own cover, carried over like its text tags.
            const QString folderPath = jobFolder();
            if (folderPath.isEmpty()) {
                return std::nullopt;
            }
            job.artworkPath = writeSourceArtwork(info->artworkData(), folderPath, error);
            if (job.artworkPath.isEmpty()) {
                return std::nullopt;
            }
        }
    }
    job.writeChapters = container && container->chapters && given.writeChapters;
    job.fastStart = options.httpMp4Repair && isMp4Family(job.muxer);
    // Woven fields survive only a picture left as it is; any resize, crop or turn mixes them.
    const tagMediaInfo& firstInfo = *first.mediaInfo();
    const VideoStreamInfo* firstVideo = selectedVideo(first);
    job.keepFields = wantVideo && inputs.size() == 1 && firstInfo.effect.deinterlace == 0 &&
                     size == QSize(firstInfo.srcWidth, firstInfo.srcHeight) && !cropApplies(firstInfo) &&
                     firstInfo.rotation.isIdentity() && firstInfo.encodeParam.bUse2Dto3D == 0 && firstVideo &&
                     firstVideo->GetSrcRotate() == 0;

    // Spherical and stereo side data: only the "mp4" muxer writes them.
    const bool vrFormat = format && format->isVR();
    const int32_t degrees = record.vrDegrees != 0 ? record.vrDegrees : param.video.h264.vrDegrees;
    const int32_t stereo = record.vrStereo != 0 ? record.vrStereo : param.video.h264.vrStereo;
    if (wantVideo && job.muxer == QLatin1String("mp4") && (vrFormat || degrees != 0 || stereo != 0)) {
        job.vrDegrees = item.vrProjectForPlayer() == 1 || degrees == 180 ? 180 : 360;
        job.vrStereo = std::clamp(stereo, 0, 2);
    }

    job.exportSubtitles = options.exportSubtitles;
    job.accelerate = !options.accelerateDisabled;
    job.outputFile = QFileInfo(outputFile).absoluteFilePath();
    job.temporaryFile = ConvertJobPaths::temporaryFor(job.outputFile);
    if (const QString why = ConvertJobCheck::refusal(job); !why.isEmpty()) {
        fail(error, why);
        return std::nullopt;
    }
    if (folder) {
        folder->setAutoRemove(false);
        job.temporaryFolder = folder->path();
    }
    return job;
}

void ConvertJobBuilder::discard(const ConvertJob& job)
{
    if (!job.temporaryFolder.isEmpty()) {
        QDir(job.temporaryFolder).removeRecursively();
    }
}

bool ConvertJobBuilder::supportsAcceleration(const ConvertJob& job)
{
    const AVCodec* software =
        job.videoEncoder.isEmpty() ? nullptr : avcodec_find_encoder_by_name(job.videoEncoder.toUtf8().constData());
    const AVCodecDescriptor* descriptor = software ? avcodec_descriptor_get(software->id) : nullptr;
    if (!descriptor ||
        !avcodec_find_encoder_by_name((QByteArray(descriptor->name) + QByteArrayLiteral("_vaapi")).constData())) {
        return false;
    }
    static std::once_flag once;
    static bool deviceOpens = false;
    std::call_once(once, [] {
        AVBufferRef* device = nullptr;
        deviceOpens = av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) >= 0;
        av_buffer_unref(&device);
    });
    return deviceOpens;
}
