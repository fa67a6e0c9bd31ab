/*
 * Holds the state of one media item: what was probed from its source, the edits made to it, and
 * `m_mediaInfo`, the record that carries the settings. Building from a program fills that record
 * with streams, sizes and names; setters later bring numbers into range and update the record
 * where it has a matching field. Track indexes select stream IDs, trim sections replace the source
 * length, and the container in the encode parameters decides the file extension and the supported
 * features. A copy gets its own trim sections, children and program, and shares the probed file
 * information.
 */
#include "Questrel/IM_MediaItem.h"

#include "Platform/FileNameLimit.h"

#include "Questrel/QVCodecTable.h"
#include "Questrel/QVContainerTable.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/QVTextEncoding.h"

#include "Basterra/BasterraHelpers.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Used ahead of clamping, because std::clamp would let a NaN through. Infinity becomes 0 as well,
// so an infinite length counts as unknown, not as the longest possible.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Fallback for when the prober gives no code for a subtitle file. Case is ignored, and an
// extension outside the list is taken as plain text.
uint32_t subtitleFourCCForExtension(const QString& suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("srt")) {
        return QVFourCC("SRT ");
    }
    if (s == QLatin1String("ass")) {
        return QVFourCC("ASS ");
    }
    if (s == QLatin1String("ssa")) {
        return QVFourCC("SSA ");
    }
    if (s == QLatin1String("vtt")) {
        return QVFourCC("WVTT");
    }
    if (s == QLatin1String("smi")) {
        return QVFourCC("SAMI");
    }
    if (s == QLatin1String("sub")) {
        return QVFourCC("MDVD");
    }
    if (s == QLatin1String("idx")) {
        return QVFourCC("DVDS");
    }
    return QVFourCC("TEXT");
}

// A new item's picture is left as the source has it until an edit pane says otherwise; the
// format choice keeps these fields, so an unedited item stays a stream-copy candidate.
void leavePictureAsIs(tagVideoEncParam& video)
{
    video.editField8 = 1;
    video.editField9 = 0;
}

} // namespace

// The other constructors delegate here first, so each item has a creation time before its own data
// is filled in.
IM_MediaItem::IM_MediaItem() : m_createAt(QDateTime::currentDateTime())
{
    leavePictureAsIs(m_mediaInfo.encodeParam.video);
}

IM_MediaItem::IM_MediaItem(const QString& mediaPath) : IM_MediaItem()
{
    setMediaPath(mediaPath);
}

IM_MediaItem::IM_MediaItem(const tagMediaInfo& mediaInfo, int32_t mediaType) : IM_MediaItem()
{
    // Replaces the whole record, including the picture fields the default constructor set, so the
    // caller's encode parameters stand as given.
    m_mediaInfo = mediaInfo;
    m_mediaType = mediaType;
    // Video needs both dimensions, while audio is assumed from either a track list or a channel
    // count.
    m_hasVideo = mediaInfo.srcWidth > 0 && mediaInfo.srcHeight > 0;
    m_hasAudio = !mediaInfo.audioTracks.empty() || mediaInfo.audioChannels > 0;
    m_dstTitle = QFileInfo(mediaInfo.path).completeBaseName();
}

// Either pointer may be null: without a program the item has file-level data alone, and without
// file information it has no path or tags.
IM_MediaItem::IM_MediaItem(std::shared_ptr<ProgramInfo> programInfo, std::shared_ptr<QVMediaFileInfo> fileInfo)
    : IM_MediaItem()
{
    m_programInfo = std::move(programInfo);
    m_fileInfo = std::move(fileInfo);
    fillFromProgram();
}

std::shared_ptr<IM_MediaItem> IM_MediaItem::createDVDItemWithTitleInfo(std::shared_ptr<ProgramInfo> titleInfo,
                                                                       std::shared_ptr<QVMediaFileInfo> fileInfo)
{
    if (!titleInfo || !fileInfo) {
        return nullptr;
    }
    auto item = std::make_shared<IM_MediaItem>(std::move(titleInfo), std::move(fileInfo));
    // Set explicitly because `fillFromProgram` marks a DVD title only when the file information is
    // a `QVIFOFileInfo`.
    item->m_mediaType = kMediaTypeDVDTitle;
    return item;
}

IM_MediaItem::~IM_MediaItem() = default;

// Rebuilds the record from the file information and then the program, whose values may refine the
// title. The description lists are appended to, not cleared, so this belongs on a fresh item; a
// second run would list each track twice.
void IM_MediaItem::fillFromProgram()
{
    tagMediaInfo& info = m_mediaInfo;
    info = tagMediaInfo{};
    // The reset above wiped what the default constructor had set, so it is applied again.
    leavePictureAsIs(info.encodeParam.video);
    if (m_fileInfo) {
        info.path = m_fileInfo->mediaFilePath();
        m_id3 = m_fileInfo->id3Info();
        m_hasLoadID3Info = !m_fileInfo->tags().isEmpty();
        m_image = m_fileInfo->artwork();
        m_dstTitle = m_fileInfo->mediaFileName();
    }
    if (!m_programInfo) {
        return;
    }
    const ProgramInfo& program = *m_programInfo;
    m_length = std::max(0.0, finiteOrZero(program.mediaLength));
    m_begin = std::max(0.0, finiteOrZero(program.begin));
    // For a DVD the title is built from the volume name and the program ID: volume "MOVIE" with ID
    // 3 gives "MOVIE_Title3". A disc without a volume name uses the file's name.
    if (const auto* ifo = dynamic_cast<const QVIFOFileInfo*>(m_fileInfo.get())) {
        m_mediaType = kMediaTypeDVDTitle;
        const QString volume = ifo->volumeName().isEmpty() ? m_dstTitle : ifo->volumeName();
        m_dstTitle = QStringLiteral("%1_Title%2").arg(volume).arg(program.ID);
    }

    info.videoStreamCount = int32_t(program.videoStreamInfos.count());
    // The first video stream alone describes the picture, although the count above covers all of
    // them.
    if (const VideoStreamInfo* video = program.videoStreamInfos.itemAtIndex(0)) {
        m_hasVideo = true;
        info.storedWidth = video->videoSrcInfo.width;
        info.storedHeight = video->videoSrcInfo.height;
        info.storedFrameRate = video->videoSrcInfo.fps;
        // The display size wins over the stored one, each dimension by itself: 720 x 576 stored
        // with a display size of 1024 x 576 gives a source width of 1024. The stored size stays
        // available beside it.
        info.srcWidth = video->displayWidth > 0 ? video->displayWidth : video->videoSrcInfo.width;
        info.srcHeight = video->displayHeight > 0 ? video->displayHeight : video->videoSrcInfo.height;
        info.srcFrameRate = video->videoSrcInfo.fps;
        info.selectedVideoStreamID = video->ID;
        // The crop starts as the whole picture in display size, so it has to follow the two
        // assignments above.
        info.crop = tagRECT{0, 0, info.srcWidth, info.srcHeight};
    }

    int n = 1;
    for (const AudioStreamInfo& audio : program.audioStreamInfos) {
        m_hasAudio = true;
        // The record takes the language cut to its length limit; the description below keeps it in
        // full. Both lists grow together, so one index serves both, while the number shown starts
        // at 1.
        info.audioTracks.push_back({audio.ID, audio.language.left(tagMediaInfo::kMaxLanguageLength), 0});
        QString text = QStringLiteral("%1: ").arg(n++);
        if (!audio.language.isEmpty()) {
            text += audio.language + QLatin1Char(' ');
        }
        text += QVCodecTable::displayName(audio.fourCC);
        if (audio.audioInfo.channels > 0) {
            text += QStringLiteral(" %1ch").arg(audio.audioInfo.channels);
        }
        m_audioDescriptions << text;
    }
    const AudioStreamInfo* best = nullptr;
    for (const AudioStreamInfo& audio : program.audioStreamInfos) {
        if (audio.ID == program.bestAudioStreamID) {
            best = &audio;
        }
    }
    // The prober's choice may name no existing stream; then the first one is used. Without any
    // audio the selection fields keep their defaults.
    if (!best) {
        best = program.audioStreamInfos.itemAtIndex(0);
    }
    if (best) {
        // Sets the stream ID in the record, but neither `m_indexOfSelectedAudio` nor the tracks'
        // `selected` flags; those follow from `setIndexOfSelectedAudioStream`.
        info.selectedAudioStreamID = best->ID;
        info.audioSampleRate = best->audioInfo.sampleRate;
        info.audioChannels = best->audioInfo.channels;
    }

    n = 1;
    for (const SubPicStreamInfo& sub : program.subPicStreamInfos) {
        info.subtitleTracks.push_back(
            {program.ID, sub.ID, sub.fourCC, sub.languageDesc.left(tagMediaInfo::kMaxLanguageLength), 0});
        QString text = QStringLiteral("%1: ").arg(n++);
        if (!sub.languageDesc.isEmpty()) {
            text += sub.languageDesc + QLatin1Char(' ');
        }
        text += sub.streamDescription.isEmpty() ? QVCodecTable::displayName(sub.fourCC) : sub.streamDescription;
        m_subtitleDescriptions << text;
    }
    // Comes last because the size may depend on the source height found above.
    resetSubTitleFontSize();
}

// Copies member by member, so a new member must be added here or `copy` will lose it. `o` must be
// a different item: the lists cleared below would otherwise be emptied before they are read.
void IM_MediaItem::copyStateFrom(const IM_MediaItem& o)
{
    m_mediaInfo = o.m_mediaInfo;
    m_mediaType = o.m_mediaType;
    m_hasVideo = o.m_hasVideo;
    m_hasAudio = o.m_hasAudio;
    m_length = o.m_length;
    m_begin = o.m_begin;
    // The program is duplicated so that a change to it in one item does not show in the other.
    m_programInfo = o.m_programInfo ? std::make_shared<ProgramInfo>(*o.m_programInfo) : nullptr;
    m_fileInfo = o.m_fileInfo; // read-only once probed
    m_id3 = o.m_id3;
    m_hasLoadID3Info = o.m_hasLoadID3Info;
    m_createAt = o.m_createAt;
    m_dstTitle = o.m_dstTitle;
    m_dstExtension = o.m_dstExtension;
    m_formatId = o.m_formatId;
    m_originTitleForVR = o.m_originTitleForVR;
    m_trimSections.clear();
    for (const auto& section : o.m_trimSections) {
        // Sections are shared pointers; copying just the list would let trimming one item change
        // the other.
        m_trimSections << section->copy();
    }
    m_imageResizeModel = o.m_imageResizeModel;
    m_isIRMCropSize = o.m_isIRMCropSize;
    m_enableWatermark = o.m_enableWatermark;
    m_useImageWatermark = o.m_useImageWatermark;
    m_watermark = o.m_watermark;
    m_vrMode = o.m_vrMode;
    m_vrProject = o.m_vrProject;
    m_audioDescriptions = o.m_audioDescriptions;
    m_indexOfSelectedAudio = o.m_indexOfSelectedAudio;
    m_subtitleDescriptions = o.m_subtitleDescriptions;
    m_indexOfSelectedSubtitle = o.m_indexOfSelectedSubtitle;
    m_externalSubtitlePaths = o.m_externalSubtitlePaths;
    m_externalSubtitleIndex = o.m_externalSubtitleIndex;
    m_useExternalSubtitle = o.m_useExternalSubtitle;
    m_isNoSubtitle = o.m_isNoSubtitle;
    m_isKeepAllSubtitle = o.m_isKeepAllSubtitle;
    m_subtitleStyle = o.m_subtitleStyle;
    m_image = o.m_image;
    m_thumbnailPath = o.m_thumbnailPath;
    m_extension = o.m_extension;
    m_children.clear();
    for (const auto& child : o.m_children) {
        // Each child copies its own children in turn, so the whole tree is duplicated.
        m_children << child->copy();
    }
}

std::shared_ptr<IM_MediaItem> IM_MediaItem::copy() const
{
    auto item = std::make_shared<IM_MediaItem>();
    // Also replaces the new item's creation time with the original's.
    item->copyStateFrom(*this);
    return item;
}

void IM_MediaItem::addChild(std::shared_ptr<IM_MediaItem> child)
{
    // Null is refused because copying dereferences each child, and the item itself because that
    // copy would recurse without end.
    if (!child || child.get() == this) {
        return;
    }
    m_children << std::move(child);
}

QString IM_MediaItem::mediaPath() const
{
    return m_mediaInfo.path;
}

void IM_MediaItem::setMediaPath(const QString& path)
{
    m_mediaInfo.path = path;
    // A title that is already there, such as one typed by the user, survives a change of path.
    if (m_dstTitle.isEmpty()) {
        m_dstTitle = QFileInfo(path).completeBaseName();
    }
}

VideoSrcInfo IM_MediaItem::videoInfo() const
{
    return {m_mediaInfo.srcWidth, m_mediaInfo.srcHeight, m_mediaInfo.srcFrameRate};
}

void IM_MediaItem::setLength(double seconds)
{
    // Trim sections are left as they are; the new length shows in `trimLength` only while there
    // are none.
    m_length = std::max(0.0, finiteOrZero(seconds));
}

QString IM_MediaItem::srcLength() const
{
    return GetTimeString(m_length);
}

QString IM_MediaItem::dstLength() const
{
    return GetTimeString(trimLength());
}

bool IM_MediaItem::canTryLossless() const
{
    // Needs a plain file, not a DVD title, that was probed and can be sought in. An item built
    // from a bare record has no file information and answers false.
    return m_mediaType == kMediaTypeFile && m_fileInfo && m_fileInfo->isSeekable();
}

bool IM_MediaItem::supportMetadata() const
{
    const QVContainerEntry* entry = QVContainerTable::entryForFourCC(m_mediaInfo.encodeParam.containerFourCC);
    // A container code missing from the table counts as having no tag support.
    return entry && entry->tags;
}

bool IM_MediaItem::formatSupportMultiTrack() const
{
    const QVContainerEntry* entry = QVContainerTable::entryForFourCC(m_mediaInfo.encodeParam.containerFourCC);
    return entry && entry->multiTrack;
}

QDateTime IM_MediaItem::fileCreateDate() const
{
    const QFileInfo file(m_mediaInfo.path);
    if (!file.exists()) {
        return {};
    }
    // Not every file system records a creation time; the last modification stands in for it.
    const QDateTime birth = file.birthTime();
    return birth.isValid() ? birth : file.lastModified();
}

QString IM_MediaItem::dstName() const
{
    QString extension = m_dstExtension;
    // An extension set through `setDstName` takes precedence; otherwise the chosen container
    // supplies it, so a change of format renames the output.
    if (extension.isEmpty()) {
        if (const QVContainerEntry* entry = QVContainerTable::entryForFourCC(m_mediaInfo.encodeParam.containerFourCC)) {
            extension = QString::fromLatin1(entry->extension);
        }
    }
    // A title from outside (a tag, a typed name) may be longer than a file name can be.
    return FileNameLimit::fitted(m_dstTitle, extension);
}

void IM_MediaItem::setDstName(const QString& name)
{
    // A folder in `name` is dropped and the last dot splits the rest: "my.clip.mp4" gives
    // "my.clip" and "mp4". A name without a dot clears the extension, which hands the choice back
    // to the container.
    const QFileInfo file(name);
    m_dstTitle = file.completeBaseName();
    m_dstExtension = file.suffix();
}

// A given record is taken whole, picture fields included. Null goes back to the defaults with the
// picture left as the source has it.
void IM_MediaItem::setEncodeParam(const tagEncodeParamEx* param)
{
    if (param) {
        m_mediaInfo.encodeParam = *param;
        return;
    }
    m_mediaInfo.encodeParam = tagEncodeParamEx{};
    leavePictureAsIs(m_mediaInfo.encodeParam.video);
}

void IM_MediaItem::addTrimSection(std::shared_ptr<TrimSection> section)
{
    // Null is dropped here because the trim calculations dereference each section.
    if (section) {
        m_trimSections << std::move(section);
    }
}

void IM_MediaItem::addTrimSections(const QList<std::shared_ptr<TrimSection>>& sections)
{
    for (const auto& section : sections) {
        addTrimSection(section);
    }
}

void IM_MediaItem::insertTrimSection(std::shared_ptr<TrimSection> section, qsizetype index)
{
    if (section) {
        // An index out of range goes to the nearest end: -5 inserts at the front, 99 in a list of
        // three appends.
        m_trimSections.insert(std::clamp<qsizetype>(index, 0, m_trimSections.size()), std::move(section));
    }
}

void IM_MediaItem::removeTrimSection(const std::shared_ptr<TrimSection>& section)
{
    // Compares pointers, not times, so a different section with the same range stays.
    m_trimSections.removeIf([&](const std::shared_ptr<TrimSection>& s) { return s == section; });
}

double IM_MediaItem::trimBegin() const
{
    // The first section in list order, which need not be the earliest in time.
    return m_trimSections.isEmpty() ? 0.0 : m_trimSections.first()->start();
}

double IM_MediaItem::trimLength() const
{
    if (m_trimSections.isEmpty()) {
        return m_length;
    }
    // Sections are added up without regard to gaps or overlaps: 0 to 10 and 20 to 25 give 15
    // seconds.
    double total = 0.0;
    for (const auto& section : m_trimSections) {
        total += section->length();
    }
    return total;
}

// Moves the start and keeps the end of the first section, folding the list into one section. With
// a length of 100 and a section from 10 to 40, a start of 20 gives 20 to 40; a start of 50 lies
// past the old end and gives an empty section at 50.
void IM_MediaItem::setTrimBegin(double seconds)
{
    const double start = std::clamp(finiteOrZero(seconds), 0.0, m_length);
    const double oldEnd = m_trimSections.isEmpty() ? m_length : m_trimSections.first()->end();
    m_trimSections = {std::make_shared<TrimSection>(start, std::clamp(oldEnd, start, m_length) - start)};
}

// Keeps the start and also leaves a single section. The length is cut to what remains of the
// source: with 100 seconds and a start of 30, asking for 90 gives 70.
void IM_MediaItem::setTrimLength(double seconds)
{
    const double start = trimBegin();
    // The inner maximum keeps the upper bound from going below 0 when the source length has shrunk
    // past the start; std::clamp requires ordered bounds.
    const double length = std::clamp(finiteOrZero(seconds), 0.0, std::max(0.0, m_length - start));
    m_trimSections = {std::make_shared<TrimSection>(start, length)};
}

void IM_MediaItem::setCropRect(const tagRECT* rect)
{
    // Null restores the full source picture; a given rectangle is stored unchanged.
    m_mediaInfo.crop = rect ? *rect : tagRECT{0, 0, m_mediaInfo.srcWidth, m_mediaInfo.srcHeight};
}

void IM_MediaItem::setRotation(const tagRotationData* rotation)
{
    m_mediaInfo.rotation = rotation ? *rotation : tagRotationData{};
    // Full turns are dropped, so 5 quarter turns are stored as 1.
    m_mediaInfo.rotation.quarterTurns %= 4;
}

void IM_MediaItem::setImageResizeModel(int32_t model)
{
    m_imageResizeModel = std::clamp(model, 0, 5);
}

void IM_MediaItem::setVrModeForPlayer(int32_t mode)
{
    // An unknown mode turns stereo off instead of going to the nearest valid one: 3 becomes 0, not
    // 2.
    m_vrMode = (mode == 1 || mode == 2) ? mode : 0;
    m_mediaInfo.vrStereo = m_vrMode;
}

void IM_MediaItem::setVrProjectForPlayer(int32_t project)
{
    m_vrProject = std::clamp(project, 0, 2);
    // Projects 1 and 2 both record 360 degrees; `m_vrProject` alone tells them apart.
    m_mediaInfo.vrDegrees = m_vrProject == 0 ? 0 : 360;
}

QStringList IM_MediaItem::audioLangs() const
{
    QStringList langs;
    for (const tagAudioTrackEntry& track : m_mediaInfo.audioTracks) {
        langs << track.language;
    }
    return langs;
}

// Translates a position in the track list into a stream ID. An index out of range clears the index
// but leaves the stream ID and the flags as they were, unlike `setIndexOfSelectedSubtitle`, which
// resets its ID too.
void IM_MediaItem::setIndexOfSelectedAudioStream(int32_t index)
{
    auto& tracks = m_mediaInfo.audioTracks;
    if (index < 0 || size_t(index) >= tracks.size()) {
        m_indexOfSelectedAudio = -1;
        return;
    }
    m_indexOfSelectedAudio = index;
    m_mediaInfo.selectedAudioStreamID = tracks[size_t(index)].streamID;
    // With multi-track output several tracks may be marked at once, so the flags are left alone;
    // otherwise exactly the chosen track is marked.
    if (!m_mediaInfo.bMultiTrack) {
        for (size_t i = 0; i < tracks.size(); ++i) {
            tracks[i].selected = i == size_t(index) ? 1 : 0;
        }
    }
}

QStringList IM_MediaItem::subtitleLangs() const
{
    QStringList langs;
    for (const tagSubtitleTrackEntry& track : m_mediaInfo.subtitleTracks) {
        langs << track.language;
    }
    return langs;
}

QList<int32_t> IM_MediaItem::subtitleIDs() const
{
    QList<int32_t> ids;
    for (const tagSubtitleTrackEntry& track : m_mediaInfo.subtitleTracks) {
        ids << track.streamID;
    }
    return ids;
}

void IM_MediaItem::setIndexOfSelectedSubtitle(int32_t index)
{
    const auto& tracks = m_mediaInfo.subtitleTracks;
    if (index < 0 || size_t(index) >= tracks.size()) {
        m_indexOfSelectedSubtitle = -1;
        // -1 in the record stands for no selected subtitle, so a stale ID does not remain after
        // the selection is cleared.
        m_mediaInfo.selectedSubtitleID = -1;
        return;
    }
    m_indexOfSelectedSubtitle = index;
    m_mediaInfo.selectedSubtitleID = tracks[size_t(index)].streamID;
}

QString IM_MediaItem::externalSubtitlePath() const
{
    if (m_externalSubtitleIndex < 0 || m_externalSubtitleIndex >= m_externalSubtitlePaths.size()) {
        return {};
    }
    return m_externalSubtitlePaths.at(m_externalSubtitleIndex);
}

// Sizes the font at 5 % of the picture height: 1080 lines give 54 and 720 give 36, before the
// limits apply. The encoder's height is preferred, then the output height, then the source's. A
// later change of the encode parameters does not adjust the size until this runs again.
void IM_MediaItem::resetSubTitleFontSize()
{
    int32_t height = m_mediaInfo.encodeParam.video.height;
    if (height <= 0) {
        height = m_mediaInfo.dstHeight > 0 ? m_mediaInfo.dstHeight : m_mediaInfo.srcHeight;
    }
    m_subtitleStyle.fontSize = std::clamp(int32_t(std::lround(height * 0.05)), tagExternalSubtitle::kMinFontSize,
                                          tagExternalSubtitle::kMaxFontSize);
}

// Checks the file in full before touching the item, so a refused file leaves the earlier subtitle
// choice intact. An accepted one is recorded, added to the path list and made the current
// subtitle.
bool IM_MediaItem::loadExternalSubtitle(const QString& path, const QString& charset, const QString& language,
                                        bool reload, QString* error)
{
    // Each failed check ends here: the caller gets the sentence, while the log also gets the path,
    // shortened, and the prober's detail.
    const auto refuse = [&](const QString& sentence, const QString& detail = QString()) {
        IM_Logger::share().logError("loadExternalSubtitle: %s %s %s", qUtf8Printable(LoggedValue::capped(path)),
                                    qUtf8Printable(sentence), qUtf8Printable(detail));
        if (error) {
            *error = sentence;
        }
        return false;
    };
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable()) {
        return refuse(QStringLiteral("The subtitle file cannot be read."));
    }
    if (!arrayOfSupportedExternalSubtitleExtensions().contains(file.suffix().toLower())) {
        return refuse(QStringLiteral("The file is not a subtitle file."));
    }
    // Checked before the values enter the record, which has its own limits on both.
    if (!tagMediaInfo::isValidPath(path) || !tagMediaInfo::isValidLanguage(language)) {
        return refuse(QStringLiteral("The path or the language of the subtitle file is too long."));
    }
    // The engine reads the file with the same demuxers: a file they cannot read is refused now.
    QString why;
    const auto probed = QVMediaFileInfo::create(path, 1, &why);
    const SubPicStreamInfo* stream = probed && !probed->programInfos().empty()
                                         ? probed->programInfos()[0]->subPicStreamInfos.itemAtIndex(0)
                                         : nullptr;
    if (!stream) {
        return refuse(QStringLiteral("The file holds no subtitle that can be read."), why);
    }
    auto& entries = m_mediaInfo.externalSubtitles;
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const tagExternalSubtitleEntry& entry) { return entry.path == path; });
    // Entries are found by path, so a file has one entry. Without `reload` an existing entry keeps
    // its encoding and language, and this call merely selects the file again.
    if (found == entries.end() || reload) {
        tagExternalSubtitleEntry entry;
        entry.path = path;
        // An empty `charset` asks for detection from the file's content; a given one is used
        // unchecked.
        entry.characterEncoding = charset.isEmpty() ? QVTextEncoding::detectCharacterEncodingOfFile(path) : charset;
        entry.track.programID = m_programInfo ? m_programInfo->ID : 0;
        entry.track.fourCC = stream->fourCC ? stream->fourCC : subtitleFourCCForExtension(file.suffix());
        entry.track.streamID = stream->ID;
        entry.track.language = language;
        if (found == entries.end()) {
            entries.push_back(entry);
        } else {
            // The entry is built afresh, so the earlier `keep` choice has to be carried over
            // before the old entry is overwritten.
            entry.track.keep = found->track.keep;
            *found = entry;
        }
    }
    if (!m_externalSubtitlePaths.contains(path)) {
        m_externalSubtitlePaths << path;
    }
    // Looked up again instead of using the last position, since the path may have been in the list
    // already.
    m_externalSubtitleIndex = int32_t(m_externalSubtitlePaths.indexOf(path));
    m_useExternalSubtitle = true;
    m_isNoSubtitle = false;
    return true;
}

QVariant IM_MediaItem::value(const QString& key) const
{
    if (key == kMediaItemIsNoSubtitleKey) {
        return m_isNoSubtitle;
    }
    // This value is fixed: it reads as false, and `setValue` ignores attempts to change it without
    // logging them.
    if (key == kMediaItemIsBurnKey) {
        return false;
    }
    if (key == kMediaItemCreateAtKey) {
        return m_createAt;
    }
    return {};
}

// Accepts the same keys as `value`. An unknown key changes nothing and leaves a debug line.
void IM_MediaItem::setValue(const QString& key, const QVariant& value)
{
    if (key == kMediaItemIsNoSubtitleKey) {
        m_isNoSubtitle = value.toBool();
    } else if (key == kMediaItemCreateAtKey) {
        m_createAt = value.toDateTime();
    } else if (key != kMediaItemIsBurnKey) {
        IM_Logger::share().logDebug("IM_MediaItem: no value for key %s", qUtf8Printable(key));
    }
}

// Estimates the output size in bytes from bit rates and duration. For 1920 x 1080 at 25 frames
// with no rates set, video counts 5,184,000 and audio 128,000 bits per second; 60 seconds then
// give 39,840,000 bytes, or 40,636,800 with the container's share.
int64_t IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(const tagMediaInfo* info, double seconds)
{
    if (!info || !std::isfinite(seconds) || seconds <= 0) {
        return 0;
    }
    const tagEncodeParamEx& p = info->encodeParam;
    double videoRate = 0;
    if (p.VideoDisable == 0 && info->srcWidth > 0) {
        // A set bit rate is used directly, whatever the picture size; the pixel formula serves
        // when there is none.
        if (p.video.bitRate > 0) {
            videoRate = p.video.bitRate;
        } else {
            // About 0.1 bit per pixel, the rate a modern encoder needs for a fair picture.
            const double w = p.video.width > 0 ? p.video.width : info->srcWidth;
            const double h = p.video.height > 0 ? p.video.height : info->srcHeight;
            // The output frame rate comes first, then the source's, then 25 when neither is known.
            const double fps =
                p.video.frameRate > 0 ? p.video.frameRate : (info->srcFrameRate > 0 ? info->srcFrameRate : 25.0);
            videoRate = w * h * fps * 0.1;
        }
    }
    double audioRate = 0;
    if (p.AudioDisable == 0 && (info->audioChannels > 0 || !info->audioTracks.empty())) {
        audioRate = p.audio.bitRate > 0 ? p.audio.bitRate : 128000.0;
    }
    // 2 % for the container's own data.
    return int64_t((videoRate + audioRate) * seconds / 8.0 * 1.02);
}

// Lower case without dots, as `loadExternalSubtitle` compares them. An extension added here also
// needs a case in `subtitleFourCCForExtension`, or it falls back to plain text there.
QStringList IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions()
{
    return {QStringLiteral("srt"), QStringLiteral("ass"), QStringLiteral("ssa"), QStringLiteral("smi"),
            QStringLiteral("sub"), QStringLiteral("vtt"), QStringLiteral("idx")};
}
