/*
 * Turns a media item, its edits and its chosen output format into a ConvertJob, or refuses with a
 * sentence for the user. The free functions answer questions about one item; BuildPlan gathers
 * their answers in m_job, step by step. The order of the steps matters: inputs and wanted parts
 * come first, then the copy decision, encoders, picture size and sound format, and after these the
 * sources, whose filters are built from them. Pictures made on the way lie in a temporary folder
 * that vanishes when a build fails and passes to the finished job otherwise, to be removed by
 * discard.
 */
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

// What a build reads besides the item: the formats the caller handed in, and the two conversion
// settings, taken from the stored settings where the caller left them empty.
struct BuildInputs {
    const EncFormatMgr* manager = nullptr;
    const FormatCatalogue* catalogue = nullptr;
    bool keepMediaMetadata = false;
    bool writeChapters = true;

    // The initializer of catalogue reads manager, so manager must stay declared before it. Both
    // pointers are borrowed, and catalogue stays null while the formats are not loaded, which
    // chooseParts turns into a refusal.
    explicit BuildInputs(const ConvertJobBuilder::Options& options)
        : manager(options.formats), catalogue(manager && manager->isLoaded() ? manager->catalogue().get() : nullptr),
          keepMediaMetadata(options.keepMediaMetadata.value_or(
              Velmora::readSetting(Velmora::convertedKeepMediaMetadataKey(), false).toBool())),
          writeChapters(options.writeChapters.value_or(
              Velmora::readSetting(Velmora::convertedOpenChapterOfDvdKey(), true).toBool()))
    {
    }

    // Null without a manager or when the item's format id is 0; callers must test the result.
    std::shared_ptr<FormatItem> formatOf(const IM_MediaItem& item) const
    {
        return manager && item.formatId() != 0 ? manager->formatItemForID(item.formatId()) : nullptr;
    }
};

// The catalogue is the only source of muxers and encoders: a container or codec it does not name
// has none.
QString muxerFor(const FormatCatalogue& formats, uint32_t containerFourCC)
{
    const FormatContainerInfo* info = formats.container(containerFourCC);
    return info ? info->muxer : QString();
}

// The FFmpeg encoder this machine has for a codec FourCC in a container (big-endian PCM in AIFF
// and AU); empty when it has none.
QString encoderFor(const FormatCatalogue& formats, uint32_t fourCC, uint32_t containerFourCC)
{
    const FormatCodecInfo* info = formats.codec(fourCC);
    // An encoder listed for this very container goes before the codec's general one.
    return info && info->isAvailable() ? info->containerEncoders.value(containerFourCC, info->availableEncoder())
                                       : QString();
}

// Used for fast start, which moves the moov box and so makes sense for this family of muxers
// alone.
bool isMp4Family(const QString& muxer)
{
    static const QStringList kFamily{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("ipod"),
                                     QStringLiteral("3gp"), QStringLiteral("3g2")};
    return kFamily.contains(muxer);
}

// An empty result means that the container takes no kept subtitles; addSubtitles then drops the
// tracks.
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

// If no stream has the selected ID, the program's first video stream is taken. The result points
// into the item's program info and must not outlive it.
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
    // Tried in this order: the user's track, the program's best one, then the first in the list. A
    // negative ID counts as not set: with -1 selected and 2 as the best, the track with ID 2 is
    // returned.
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
    // A crop that covers the whole picture is no crop: on a 1920x1080 source, 0,0,1920,1080 gives
    // false and a left edge of 8 gives true. While the source size is unknown, the crop is not
    // applied.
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
    // An external subtitle counts only while its file exists. If it is gone, a selected internal
    // track can still ask for burning in.
    const bool external = item.useExternalSubtitle() && !item.externalSubtitlePath().isEmpty() &&
                          QFileInfo::exists(item.externalSubtitlePath());
    return external || item.indexOfSelectedSubtitle() >= 0;
}

QString replacementAudioOf(const IM_MediaItem& item)
{
    return QVEditGraph::replacementAudio(item);
}

// The kept stretches in list order, cut to the source; the whole source when none is left.
std::vector<TrimSection> sectionsOf(const IM_MediaItem& item)
{
    std::vector<TrimSection> sections;
    // 0 stands for an unknown end, in which case a section keeps its own end unclamped.
    const double sourceEnd = item.length() > 0.0 ? item.begin() + item.length() : 0.0;
    for (const auto& section : item.trimSections()) {
        if (!section) {
            continue;
        }
        const double start = std::max(0.0, section->start());
        const double end = sourceEnd > 0.0 ? std::min(section->end(), sourceEnd) : section->end();
        // Sections that shrink to nothing are dropped. In a source of 60 seconds starting at 0, a
        // section from 50 to 70 becomes 50 to 60, while one from 60 to 70 has no length left.
        // TrimSection takes a start and a length, not an end.
        if (end - start > kTimeSlack) {
            sections.emplace_back(start, end - start);
        }
    }
    // With no usable section and no known length the list stays empty, and chooseParts refuses the
    // item on that sign.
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

// Decides whether the picture's packets may be copied, because copied packets pass no filter. An
// edit missing from this list would be lost without a word when the stream is copied, so a new
// kind of picture edit belongs here too.
bool videoEdited(const IM_MediaItem& item)
{
    const tagMediaInfo& info = *item.mediaInfo();
    const tagEffectData& effect = info.effect;
    return cropApplies(info) || !info.rotation.isIdentity() || !effect.effectID.isEmpty() || effect.enhance != 0 ||
           effect.brightness != 0 || effect.contrast != 0 || effect.saturation != 0 || effect.deinterlace != 0 ||
           item.enableWatermark() || burnInRequested(item) || info.encodeParam.bUse2Dto3D != 0 ||
           !sectionsAreWhole(item);
}

// The sound's counterpart of videoEdited. Volume is in percent, so 100 means unchanged; a cut
// counts for both parts.
bool audioEdited(const IM_MediaItem& item)
{
    return item.effect()->volume != 100 || !replacementAudioOf(item).isEmpty() || !sectionsAreWhole(item);
}

// Whether two merge children's streams can follow each other in one copied stream.
bool sameVideo(const IM_MediaItem& a, const IM_MediaItem& b)
{
    // A missing stream on either side makes the two differ. The frame rate may be off by less than
    // 0.01: 23.976 and 23.98 match, 29.97 and 30 do not.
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
    // Also reached when several tracks are allowed but none is ticked. An empty result leaves the
    // choice of the best track to the pipeline.
    if (ids.empty() && item.iDOfSelectedAudioStream() >= 0) {
        ids.push_back(item.iDOfSelectedAudioStream());
    }
    return ids;
}

// Lets through two or three small letters and turns the rest into an empty text: "eng" stays,
// "English" is dropped.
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
    // An external file is named by its path with stream -1, the file's first subtitle stream. One
    // that has disappeared since it was added is passed over without an error.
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
    // With an unknown encoder, or one that lists no rates, the wish passes through unchanged.
    if (!codec || !codec->supported_samplerates || rate <= 0) {
        return rate;
    }
    int best = codec->supported_samplerates[0];
    // The list ends with a 0. On a tie the earlier entry stays. From 48000, 24000 and 16000, a
    // wish of 44100 gives 48000, which is 3900 away.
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
    // Counts between the three steps go down: 5 channels become 2, and 8 become 6.
    int wanted = channels <= 1 ? 1 : channels >= 6 ? 6 : 2;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName.toUtf8().constData());
    if (!codec || !codec->ch_layouts) {
        return wanted;
    }
    auto takes = [codec](int count) {
        // The list of layouts ends with an entry of zero channels.
        for (const AVChannelLayout* layout = codec->ch_layouts; layout->nb_channels != 0; ++layout) {
            if (layout->nb_channels == count) {
                return true;
            }
        }
        return false;
    };
    // Falls back from 6 to 2 to 1. A mono wish can also rise to 2 when the encoder has no mono
    // layout. If none of these fits, the wanted count is returned as it is.
    for (const int count : {wanted, 2, 1}) {
        if (takes(count)) {
            return count;
        }
    }
    return wanted;
}

// Takes the first format the encoder lists. An unknown encoder, or one without a list, gets
// yuv420p.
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
    // Width and height are taken as a pair: if one of them is missing, both come from the next
    // source of a size.
    if (size.width() <= 0 || size.height() <= 0) {
        size = QSize(info.dstWidth, info.dstHeight);
    }
    if (size.width() <= 0 || size.height() <= 0) {
        size = cropApplies(info) ? QSize(info.crop.width(), info.crop.height()) : QSize(info.srcWidth, info.srcHeight);
    }
    // The default QSize counts as empty, which is how resolveVideo notices that no size was found.
    if (size.width() <= 0 || size.height() <= 0) {
        return {};
    }
    // Clearing the lowest bit rounds down to even numbers, which the halved colour planes of
    // yuv420p need: 1279x719 becomes 1278x718. The lower bound of 2 keeps a one-pixel side from
    // becoming 0.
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
    // The file name is stored with the position that render worked out, in output pixels, so the
    // picture must be drawn for the same size the job is encoded at.
    overlays.push_back({path, at.x(), at.y()});
    return true;
}

// Container tags: the source's own (when they are kept) overlaid by the item's tag fields.
std::vector<std::pair<QString, QString>> metadataOf(const IM_MediaItem& item, const IM_MediaItem& firstSource,
                                                    bool keepSourceTags)
{
    std::vector<std::pair<QString, QString>> tags;
    // Replaces a value in place, so the order of first appearance is kept. An empty value is
    // ignored and erases nothing: when the source's title is "A" and the item's is blank, "A"
    // stays.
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
    // Source tags go in first, so that the item's fields below overwrite them.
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
    // Number and total as one text: 3 of 12 gives "3/12", 3 without a total gives "3". Without a
    // number the text is empty and put ignores it, even if a total is known.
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
    // A full release date goes before the bare year.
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

// Returns false in every case, so that a step can report and leave in one statement. A null error
// is allowed and drops the sentence.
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
    // Told by the first four bytes of a PNG file; other data gets the .jpg name.
    const bool png = data.startsWith("\x89PNG");
    const QString path = folder + (png ? QStringLiteral("/cover.png") : QStringLiteral("/cover.jpg"));
    QFile file(path);
    // Written unbuffered and checked for its full length, so a full disk shows up here and not
    // later as a cut-off cover in the output.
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
    // Output and inputs go through the same resolving before they are compared, so two spellings
    // of a path are not compared as raw text.
    const QString target = ConvertJobPaths::resolved(outputFile);
    for (const QString& input : inputs) {
        // The list also holds external subtitles and the replacement sound, so the output cannot
        // overwrite those either. Inputs that do not exist are skipped.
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
    // The probe file deletes itself when it goes out of scope.
    if (!probe.open()) {
        return fail(error, QStringLiteral("The output folder \"%1\" cannot be written to.").arg(folder));
    }
    return true;
}

} // namespace

namespace {

// One build: what is decided so far, and one step per decision. Each step answers false (with
// the sentence in `error`) when the item cannot be converted.
class BuildPlan {
public:
    // Keeps references to the item, the path and the options, and m_param refers to the item's own
    // record. These must outlive the plan and stay unchanged while it runs; build() uses it within
    // a single call.
    BuildPlan(const IM_MediaItem& item, const QString& outputFile, const ConvertJobBuilder::Options& options,
              QString* error)
        : m_item(item), m_param(*item.encodeParam()), m_outputFile(outputFile), m_options(options), m_given(options),
          m_error(error)
    {
    }

    bool chooseParts();
    void decideCopy();
    bool chooseEncoders();
    bool resolveVideo();
    void resolveAudio();
    bool addSources();
    void addSubtitles();
    bool addTags();
    std::optional<ConvertJob> finish();

private:
    QString jobFolder();

    const IM_MediaItem& m_item;
    const tagEncodeParamEx& m_param;
    const QString& m_outputFile;
    const ConvertJobBuilder::Options& m_options;
    const BuildInputs m_given;
    QString* m_error;

    ConvertJob m_job;
    // Borrowed from m_item: its children or the item itself. The first one settles what the record
    // leaves open, such as frame rate and sample rate.
    std::vector<const IM_MediaItem*> m_inputs;
    QString m_replacement;
    const QVContainerEntry* m_container = nullptr; // whether the container keeps tags and chapters
    std::shared_ptr<FormatItem> m_format;
    bool m_wantVideo = false;
    bool m_wantAudio = false;
    bool m_multiTrack = false;
    bool m_copyVideo = false;
    bool m_copyAudio = false;
    // Stays empty when the output has no picture; the rate and channels below likewise stay 0
    // without sound.
    QSize m_size;
    int m_sampleRate = 0;
    int m_channels = 0;
    // Watermark pictures and a carried-over cover live in a private folder of the job.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// The container and its muxer, the sources, and which of picture and sound the output gets.
bool BuildPlan::chooseParts()
{
    if (!m_given.catalogue) {
        return fail(m_error, QStringLiteral("The output formats are not loaded, so nothing can be converted."));
    }
    if (m_param.containerFourCC == 0) {
        return fail(m_error, QStringLiteral("The output format is not set."));
    }
    m_job.muxer = muxerFor(*m_given.catalogue, m_param.containerFourCC);
    // The catalogue may name a muxer that the FFmpeg library in use was built without, so the
    // library is asked as well.
    if (m_job.muxer.isEmpty() || !av_guess_format(m_job.muxer.toUtf8().constData(), nullptr, nullptr)) {
        return fail(m_error, QStringLiteral("The output container is not available on this computer."));
    }
    // A part is off when its disable flag is set or when the record names no codec for it.
    m_wantVideo = m_param.VideoDisable == 0 && m_param.video.fourCC != 0;
    m_wantAudio = m_param.AudioDisable == 0 && m_param.audio.fourCC != 0;
    if (!m_wantVideo && !m_wantAudio) {
        return fail(m_error, QStringLiteral("The output format writes neither video nor audio."));
    }

    // The parent of a merge is not an input itself; it supplies the record, the tags and the
    // replacement sound.
    if (m_item.hasChild()) {
        for (const auto& child : m_item.children()) {
            if (child) {
                m_inputs.push_back(child.get());
            }
        }
    } else {
        m_inputs.push_back(&m_item);
    }
    if (m_inputs.empty()) {
        return fail(m_error, QStringLiteral("The merged item has no file to convert."));
    }
    // Gathers the files the job will read, for checkOutput to compare with the target.
    QStringList inputPaths;
    for (const IM_MediaItem* input : m_inputs) {
        inputPaths << input->mediaPath();
        if (input->useExternalSubtitle()) {
            inputPaths << input->externalSubtitlePath();
        }
    }
    m_replacement = replacementAudioOf(m_item);
    inputPaths << m_replacement;
    if (!checkOutput(m_outputFile, inputPaths, m_error)) {
        return false;
    }
    // From here on, later steps can rely on each input having at least one section, which
    // ConvertJobSource promises to its readers.
    for (const IM_MediaItem* input : m_inputs) {
        if (sectionsOf(*input).empty()) {
            return fail(m_error, QStringLiteral("The length of \"%1\" is not known, so it cannot be converted.")
                                     .arg(QFileInfo(input->mediaPath()).fileName()));
        }
    }

    // A part no source has is left out rather than written empty.
    m_wantVideo =
        m_wantVideo && std::any_of(m_inputs.begin(), m_inputs.end(), [](auto input) { return input->hasVideo(); });
    // A replacement sound is enough to keep the part: a silent film with a music file still gets
    // an audio track.
    m_wantAudio =
        m_wantAudio && (!m_replacement.isEmpty() ||
                        std::any_of(m_inputs.begin(), m_inputs.end(), [](auto input) { return input->hasAudio(); }));
    if (!m_wantVideo && !m_wantAudio) {
        return fail(m_error,
                    QStringLiteral("The source has neither a picture nor a sound that the output format takes."));
    }
    return true;
}

// Stream copy: the record allows it and nothing edits that part (the children of a merge must
// also be alike, or the copied streams would not follow each other).
void BuildPlan::decideCopy()
{
    // Both this record and that of each input must allow the copy; for an item that is not merged
    // they are the same record.
    const tagMediaInfo& record = *m_item.mediaInfo();
    m_format = m_given.formatOf(m_item);
    m_container = QVContainerTable::entryForFourCC(m_param.containerFourCC);
    const FormatContainerInfo* container = m_given.catalogue->container(m_param.containerFourCC);
    // Several tracks need the user's wish as well as a container that can hold them.
    m_multiTrack = record.bMultiTrack != 0 && container && container->multiTrack;
    m_copyVideo = m_wantVideo && record.bVideoCopied != 0;
    // Replaced sound has to be encoded, and an output with several tracks is not copied either.
    m_copyAudio = m_wantAudio && record.bAudioCopied != 0 && m_replacement.isEmpty() && !m_multiTrack;
    // The output has a single decision per part, so one input that cannot be copied switches
    // copying off for the whole job.
    for (const IM_MediaItem* input : m_inputs) {
        const tagMediaInfo& info = *input->mediaInfo();
        m_copyVideo = m_copyVideo && input->hasVideo() && info.bVideoCopied != 0 && !videoEdited(*input);
        m_copyAudio = m_copyAudio && input->hasAudio() && info.bAudioCopied != 0 && !audioEdited(*input);
        // Comparing with the first child is enough: if the second and third both match it, they
        // can follow each other.
        if (m_item.hasChild()) {
            m_copyVideo = m_copyVideo && sameVideo(*input, *m_inputs.front());
            m_copyAudio = m_copyAudio && sameAudio(*input, *m_inputs.front());
        }
    }
}

bool BuildPlan::chooseEncoders()
{
    // Fills in a name or refuses with a sentence. A part that is not wanted is not asked for
    // below, and its empty name tells the pipeline to leave it out.
    auto encoder = [this](uint32_t fourCC, bool copied, QString* name) {
        *name = encoderFor(*m_given.catalogue, fourCC, m_param.containerFourCC);
        if (name->isEmpty() && copied) {
            // Copied packets need no encoder; the codec's name keeps the part in the output.
            const QVCodecEntry* entry = QVCodecTable::entryForFourCC(fourCC);
            *name = entry ? QString::fromLatin1(entry->ffmpegName) : QString();
        }
        if (name->isEmpty()) {
            return fail(m_error, QStringLiteral("No encoder for %1 is available on this computer.")
                                     .arg(QVCodecTable::displayName(fourCC).trimmed()));
        }
        return true;
    };
    if ((m_wantVideo && !encoder(m_param.video.fourCC, m_copyVideo, &m_job.videoEncoder)) ||
        (m_wantAudio && !encoder(m_param.audio.fourCC, m_copyAudio, &m_job.audioEncoder))) {
        return false;
    }

    // The tag phones and TV boxes insist on in MP4 and QuickTime files ("hvc1" for HEVC).
    if (m_wantVideo && (m_job.muxer == QStringLiteral("mp4") || m_job.muxer == QStringLiteral("mov"))) {
        // Only a tag of exactly four characters is usable; otherwise the muxer picks its own.
        if (const FormatCodecInfo* info = m_given.catalogue->codec(m_param.video.fourCC);
            info && info->mp4Tag.size() == 4) {
            m_job.videoCodecTag = info->mp4Tag;
        }
    }
    return true;
}

// The output picture's size and rate: zeros in the record follow the (first) source.
bool BuildPlan::resolveVideo()
{
    // Copied before the early return, because an output with sound alone needs the parameters too.
    // It also has to happen before resolveAudio, whose rate and channels this assignment would
    // overwrite.
    m_job.encodeParam = m_param;
    if (!m_wantVideo) {
        return true;
    }
    const IM_MediaItem& first = *m_inputs.front();
    // The parent of a merge may have no picture size of its own; then the first child's settles
    // it.
    m_size = outputSizeOf(m_item, m_param);
    if (m_size.isEmpty()) {
        m_size = outputSizeOf(first, m_param);
    }
    if (m_size.isEmpty()) {
        return fail(m_error, QStringLiteral("The picture size of the output is not known."));
    }
    m_job.encodeParam.video.width = m_size.width();
    m_job.encodeParam.video.height = m_size.height();
    if (m_job.encodeParam.video.frameRate <= 0.0) {
        m_job.encodeParam.video.frameRate = first.mediaInfo()->srcFrameRate;
    }
    // Depends on the encoder's name, so chooseEncoders must have run.
    m_job.pixelFormat = pixelFormatFor(m_job.videoEncoder);
    return true;
}

// The output sound's rate and channels: zeros follow the first source, then what the encoder takes.
void BuildPlan::resolveAudio()
{
    if (!m_wantAudio) {
        return;
    }
    const IM_MediaItem& first = *m_inputs.front();
    const AudioStreamInfo* audio = selectedAudio(first);
    // First known value wins: the record, the first source's info, its selected audio stream, then
    // 48000. The channels below follow the same path and end at 2.
    m_sampleRate = m_param.audio.sampleRate > 0 ? m_param.audio.sampleRate
                   : first.mediaInfo()->audioSampleRate > 0
                       ? first.mediaInfo()->audioSampleRate
                       : (audio && audio->audioInfo.sampleRate > 0 ? audio->audioInfo.sampleRate : 48000);
    m_channels = m_param.audio.channels > 0 ? m_param.audio.channels
                 : first.mediaInfo()->audioChannels > 0
                     ? first.mediaInfo()->audioChannels
                     : (audio && audio->audioInfo.channels > 0 ? audio->audioInfo.channels : 2);
    // Copied packets keep the form they have, so only encoded sound is fitted to the encoder. A
    // source of 8 channels asks for 6 here and may end at 2.
    if (!m_copyAudio) {
        m_sampleRate = supportedSampleRate(m_job.audioEncoder, m_sampleRate);
        m_channels = supportedChannels(m_job.audioEncoder, m_channels);
    }
    m_job.encodeParam.audio.sampleRate = m_sampleRate;
    m_job.encodeParam.audio.channels = m_channels;
}

// Makes the folder on first use and returns the same one afterwards, so a job without generated
// pictures has none. An empty path means failure, with the sentence already set.
QString BuildPlan::jobFolder()
{
    if (!m_folder) {
        QString why;
        m_folder = ConvertJobFolders::create(&why);
        if (!m_folder) {
            fail(m_error, QStringLiteral("A temporary folder for the conversion cannot be made: %1.").arg(why));
            return {};
        }
    }
    return m_folder->path();
}

// Each source with its streams, its sections' filters, its watermarks and its subtitles.
bool BuildPlan::addSources()
{
    // Numbers the watermark files across the sources, as they share one folder: two marked sources
    // give watermark-0.png and watermark-1.png.
    int overlayIndex = 0;
    for (const IM_MediaItem* input : m_inputs) {
        ConvertJobSource source;
        source.path = input->mediaPath();
        // Only a program read from an IFO file with a positive ID is a DVD title; for other
        // sources dvdTitle keeps its -1.
        if (const auto program = input->programInfo();
            program && program->ID > 0 && QVIFOFileInfo::isIFOFileInfo(input->mediaFileInfo().get())) {
            source.dvdTitle = program->ID; // the disc's path with the title read from it
            source.chapterStarts = program->chapterStarts;
        }
        source.videoStreamId = input->iDOfSelectedVideoStream();
        source.audioStreamIds = audioStreamIdsOf(*input, m_multiTrack);
        source.length = input->length();
        source.copyVideo = m_copyVideo;
        source.copyAudio = m_copyAudio;

        QString effectFilter;
        // The filter text is looked up by ID in the caller's options. An unknown effect is logged
        // and left out, and the conversion goes on without it.
        if (const QString id = input->effect()->effectID; !id.isEmpty()) {
            effectFilter = m_options.effectFilters.value(id);
            if (effectFilter.isEmpty()) {
                IM_Logger::share().logError("Unknown video effect %s of %s; left out.", qUtf8Printable(id),
                                            qUtf8Printable(input->mediaPath()));
            }
        }
        // Filters are built per section, as each chain includes its own cut.
        for (const TrimSection& trim : sectionsOf(*input)) {
            QVEditGraphOptions graph;
            graph.outputSize = m_size;
            // Points at the loop's own section, so graph must not be kept beyond this pass.
            graph.section = &trim;
            graph.pixelFormat = m_job.pixelFormat.isEmpty() ? QStringLiteral("yuv420p") : m_job.pixelFormat;
            graph.effectFilter = effectFilter;
            graph.inputSampleRate = input->mediaInfo()->audioSampleRate;
            ConvertJobSection section;
            section.start = trim.start();
            section.end = trim.end();
            // A source without a picture keeps an empty video filter, even when other sources of
            // the merge have one.
            if (m_wantVideo && input->hasVideo()) {
                section.videoFilter = QVEditGraph::videoFilter(*input, graph);
            }
            // Not tied to the input having sound: with a replacement or a merge, the output can
            // have sound where this source has none.
            if (m_wantAudio) {
                section.audioFilter = QVEditGraph::audioFilter(*input, graph, m_sampleRate, m_channels);
            }
            source.sections.push_back(section);
        }

        if (m_wantVideo && input->enableWatermark()) {
            const QString path = jobFolder();
            if (path.isEmpty() || !renderWatermark(*input, m_size, path, overlayIndex++, source.overlays, m_error)) {
                return false;
            }
        }
        // Collected without regard to the container; addSubtitles clears the list when it cannot
        // be used.
        source.keptSubtitles = keptSubtitlesOf(*input);
        if (m_wantVideo) {
            source.burnSubtitleStreamId = QVEditGraph::bitmapSubtitleStreamId(*input);
        }
        m_job.sources.push_back(std::move(source));
    }
    return true;
}

// Kept subtitle tracks only where the container has a subtitle encoder.
void BuildPlan::addSubtitles()
{
    // Keeps the encoder name and the tracks in step: either both are there or neither. A Matroska
    // output with one kept track gets "ass"; without kept tracks the name is cleared again.
    m_job.subtitleEncoder = subtitleEncoderFor(m_param.containerFourCC);
    const bool anyKept = std::any_of(m_job.sources.begin(), m_job.sources.end(),
                                     [](const ConvertJobSource& s) { return !s.keptSubtitles.empty(); });
    if (m_job.subtitleEncoder.isEmpty() || !anyKept) {
        m_job.subtitleEncoder.clear();
        for (ConvertJobSource& source : m_job.sources) {
            source.keptSubtitles.clear();
        }
    }
}

// The replacement sound, the tags and cover, chapters, fast start, woven fields and VR side data.
bool BuildPlan::addTags()
{
    if (m_wantAudio && !m_replacement.isEmpty()) {
        m_job.replacementAudioPath = m_replacement;
        if (m_item.effect()->volume != 100) {
            // Percent to factor with three decimals: 150 gives "volume=1.500". At 100 the filter
            // stays empty.
            m_job.replacementAudioFilter = QStringLiteral("volume=%1").arg(m_item.effect()->volume / 100.0, 0, 'f', 3);
        }
    }

    const IM_MediaItem& first = *m_inputs.front();
    // Tags and cover are written when the caller asks for them and the container can keep them.
    if (m_options.supportMetadata && m_container && m_container->tags) {
        m_job.metadata = metadataOf(m_item, first, m_given.keepMediaMetadata);
        // The item's own picture goes first. If none is set or its file is gone, the cover of the
        // first source is used, and a failure to write that one out ends the build.
        const QString picture = m_item.id3Info()->picturePath;
        if (!picture.isEmpty() && QFileInfo(picture).isFile()) {
            m_job.artworkPath = picture;
        } else if (const auto info = first.mediaFileInfo(); info && !info->artworkData().isEmpty()) {
            // The source's own cover, carried over like its text tags.
            const QString folderPath = jobFolder();
            if (folderPath.isEmpty()) {
                return false;
            }
            m_job.artworkPath = writeSourceArtwork(info->artworkData(), folderPath, m_error);
            if (m_job.artworkPath.isEmpty()) {
                return false;
            }
        }
    }
    m_job.writeChapters = m_container && m_container->chapters && m_given.writeChapters;
    m_job.fastStart = m_options.httpMp4Repair && isMp4Family(m_job.muxer);
    // Woven fields survive only a picture left as it is; any resize, crop or turn mixes them.
    const tagMediaInfo& firstInfo = *first.mediaInfo();
    const VideoStreamInfo* firstVideo = selectedVideo(first);
    // Comparing with the source's size also rules out odd sizes: 720x487 is rounded to 486 rows by
    // outputSizeOf, which is a resize. A merge does not qualify, since its children may differ.
    m_job.keepFields = m_wantVideo && m_inputs.size() == 1 && firstInfo.effect.deinterlace == 0 &&
                       m_size == QSize(firstInfo.srcWidth, firstInfo.srcHeight) && !cropApplies(firstInfo) &&
                       firstInfo.rotation.isIdentity() && firstInfo.encodeParam.bUse2Dto3D == 0 && firstVideo &&
                       firstVideo->GetSrcRotate() == 0;

    // Spherical and stereo side data: only the "mp4" muxer writes them.
    const tagMediaInfo& record = *m_item.mediaInfo();
    const bool vrFormat = m_format && m_format->isVR();
    // A value on the item wins over the one in the format's parameters; 0 means not set.
    const int32_t degrees = record.vrDegrees != 0 ? record.vrDegrees : m_param.video.h264.vrDegrees;
    const int32_t stereo = record.vrStereo != 0 ? record.vrStereo : m_param.video.h264.vrStereo;
    if (m_wantVideo && m_job.muxer == QLatin1String("mp4") && (vrFormat || degrees != 0 || stereo != 0)) {
        // Degrees other than 180 end as 360, also when only the stereo layout is set: degrees 0
        // with stereo 1 gives 360, left-right. A projection value of 1 forces 180.
        m_job.vrDegrees = m_item.vrProjectForPlayer() == 1 || degrees == 180 ? 180 : 360;
        // Limits the value to the three layouts ConvertJob knows, so 5 becomes 2.
        m_job.vrStereo = std::clamp(stereo, 0, 2);
    }
    return true;
}

// The run options, the paths, and the checks a job file gets again in the worker.
std::optional<ConvertJob> BuildPlan::finish()
{
    m_job.exportSubtitles = m_options.exportSubtitles;
    m_job.accelerate = !m_options.accelerateDisabled;
    // Made absolute so that the job does not depend on the working folder of the process that runs
    // it. The temporary name is derived from it, so it has to be set first.
    m_job.outputFile = QFileInfo(m_outputFile).absoluteFilePath();
    m_job.temporaryFile = ConvertJobPaths::temporaryFor(m_job.outputFile);
    // Checked while the plan still owns its folder, so a refused job leaves no pictures behind.
    if (const QString why = ConvertJobCheck::refusal(m_job); !why.isEmpty()) {
        fail(m_error, why);
        return std::nullopt;
    }
    if (m_folder) {
        // QTemporaryDir deletes its folder when destroyed, which would happen as soon as build()
        // returns. Switching that off hands the folder to the job, and discard must remove it from
        // then on.
        m_folder->setAutoRemove(false);
        m_job.temporaryFolder = m_folder->path();
    }
    // Moves the job out, so the plan must not be used after this step.
    return std::move(m_job);
}

} // namespace

std::optional<ConvertJob> ConvertJobBuilder::build(const IM_MediaItem& item, const QString& outputFile,
                                                   const Options& options, QString* error)
{
    BuildPlan plan(item, outputFile, options, error);
    if (!plan.chooseParts()) {
        return std::nullopt;
    }
    // Needs the inputs from chooseParts, and has to come before chooseEncoders, which lets a
    // copied part pass without an encoder.
    plan.decideCopy();
    if (!plan.chooseEncoders() || !plan.resolveVideo()) {
        return std::nullopt;
    }
    plan.resolveAudio();
    if (!plan.addSources()) {
        return std::nullopt;
    }
    // Works on the finished source list, so it must follow addSources.
    plan.addSubtitles();
    if (!plan.addTags()) {
        return std::nullopt;
    }
    return plan.finish();
}

void ConvertJobBuilder::discard(const ConvertJob& job)
{
    // The check matters: QDir takes an empty path as the current folder, which would then be
    // deleted with its contents.
    if (!job.temporaryFolder.isEmpty()) {
        QDir(job.temporaryFolder).removeRecursively();
    }
}

// Goes from the encoder's name to its codec and from there to the VAAPI encoder: libx264 encodes
// h264, so h264_vaapi is looked for. A job without a picture, or with an unknown encoder name,
// gives false.
bool ConvertJobBuilder::supportsAcceleration(const ConvertJob& job)
{
    const AVCodec* software =
        job.videoEncoder.isEmpty() ? nullptr : avcodec_find_encoder_by_name(job.videoEncoder.toUtf8().constData());
    const AVCodecDescriptor* descriptor = software ? avcodec_descriptor_get(software->id) : nullptr;
    if (!descriptor ||
        !avcodec_find_encoder_by_name((QByteArray(descriptor->name) + QByteArrayLiteral("_vaapi")).constData())) {
        return false;
    }
    // Opening a device is tried once per process and the answer kept, even when several threads
    // ask at the same time. A device that becomes usable later is not noticed until a restart.
    static std::once_flag once;
    static bool deviceOpens = false;
    std::call_once(once, [] {
        AVBufferRef* device = nullptr;
        deviceOpens = av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) >= 0;
        av_buffer_unref(&device);
    });
    return deviceOpens;
}
