/*
 * Decides whether a platform plays a file extension as it is, sorts files into kinds by extension,
 * and fills a device library record from a file's tags. Loading by path reads the tags and hands
 * them to the overload that copies them field by field. That overload also runs when no tags were
 * found, and the path version then adds a title and kind taken from the file itself. Nothing is
 * kept between calls except one constant lookup table.
 */
#include "MainModule/Transfer/DeviceTransfer/Task/TransferFun.h"

#include "Foundation/GlobalDefine/FormatSupportUtil.h"
#include "Foundation/GlobalDefine/GlobalDefineConstants.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"

#include "Devorin/IDeviceInfo.h"
#include "Devorin/IMedia.h"
#include "Devorin/IPlayableMedia.h"
#include "Pocketrin/Utils.h"
#include "Tagwell/ID3MediaHandle.h"

#include <QFileInfo>
#include <QHash>

namespace {

constexpr uint64_t kMediaTypeAudio = 1;
constexpr uint64_t kMediaTypeVideo = 2;
// These category values also appear on the right-hand side of the `categories` table in
// `loadMediaInfo`, so the two must stay in step.
constexpr uint64_t kCategoryMusic = 1;
constexpr uint64_t kCategoryMovie = 2;
constexpr uint64_t kCategoryHomeVideo = 4096;

// The record that receives the tags: the playable one when the record has one.
std::shared_ptr<IMedia> playableOf(const IMedia& media)
{
    // Null means the record has no playable part, and the caller then writes to the record itself.
    const auto* playable = dynamic_cast<const IPlayableMedia*>(&media);
    return playable ? playable->getPlayableMedia() : nullptr;
}

QString orFallback(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

bool TransferFun::isVideoSupportByDevice(uint64_t platform, const QString& extension)
{
    switch (platform) {
    case DevicePlatformAndroid:
        return FormatSupportUtil::isAndroidVideoSupportType(extension);
    case DevicePlatformIOS:
    // Car shares the iOS list for video but has its own list for audio, so the two support checks
    // cannot be merged into one switch.
    case DevicePlatformCar:
        return FormatSupportUtil::isiOSVideoSupportType(extension);
    case DevicePlatformITunes:
        return FormatSupportUtil::isiTunesVideoSupportType(extension);
    case DevicePlatformAnyFormat:
        return true;
    default:
        // A platform without a case counts as unsupported, which makes `addLocalToDevicesFile`
        // mark the file for conversion.
        return false;
    }
}

bool TransferFun::isAudioSupportByDevice(uint64_t platform, const QString& extension)
{
    switch (platform) {
    case DevicePlatformAndroid:
        return FormatSupportUtil::isAndroidAudioSupportType(extension);
    case DevicePlatformIOS:
        return FormatSupportUtil::isiOSAudioSupportType(extension);
    case DevicePlatformCar:
        return FormatSupportUtil::isCarAudioSupportType(extension);
    case DevicePlatformITunes:
        return FormatSupportUtil::isiTunesAudioSupportType(extension);
    case DevicePlatformAnyFormat:
        return true;
    default:
        return false;
    }
}

// The first list that holds the extension wins. `TransferMediaTask::filePathMediaType` uses other
// codes (1 is video there, 2 is audio) and tests video first, so the two results are not
// interchangeable.
uint64_t TransferFun::tagFileType(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extensionListContains(DefaultImportAudioExt, extension)) {
        return 1;
    }
    if (extensionListContains(DefaultImportVideoExt, extension)) {
        return 2;
    }
    if (extensionListContains(DefaultImportImageExt, extension)) {
        return 4;
    }
    return 0;
}

bool TransferFun::loadMediaInfo(IMedia& media, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return false;
    }
    const std::shared_ptr<ID3MetaData> metadata = ID3MediaHandle(path).fullMetaData();
    // This has to come before the fallback below: with null metadata it overwrites the title with
    // that of an empty tag record, so a title set earlier would be lost.
    loadMediaInfo(media, metadata);
    if (!metadata) {
        media.setTitle(Utils::getFileName(path));
        if (tagFileType(path) == 2) {
            media.setMediaType(kMediaTypeVideo);
            media.setCategory(kCategoryHomeVideo);
            // A playable record ends up as a movie (2) instead of a home video (4096).
            if (dynamic_cast<const IPlayableMedia*>(&media)) {
                media.setCategory(kCategoryMovie);
            }
        } else {
            media.setMediaType(kMediaTypeAudio);
            media.setCategory(kCategoryMusic);
        }
    }
    return true;
}

bool TransferFun::loadMediaInfo(IMedia& media, const std::shared_ptr<ID3MetaData>& metadata)
{
    const std::shared_ptr<IMedia> playable = playableOf(media);
    IMedia& target = playable ? *playable : media;
    const ID3MetaData empty;
    const ID3MetaData& tag = metadata ? *metadata : empty;
    // Starting from the target's present tags keeps the fields not assigned below, because
    // `setTags` gets the whole set. With null metadata the media type and category stay as they
    // were, while the assigned fields take the defaults of `empty`.
    MediaTags t = target.tags();
    if (metadata) {
        switch (tag.fileType) {
        case 2:
            t.mediaType = kMediaTypeVideo;
            t.category = kCategoryHomeVideo;
            break;
        case 1:
            t.mediaType = kMediaTypeAudio;
            t.category = kCategoryMusic;
            break;
        case 4:
            t.mediaType = 4;
            break;
        case 8:
            t.mediaType = 16;
            break;
        default:
            break;
        }
        static const QHash<int32_t, uint64_t> categories{{1, 1},     {9, 2},   {24, 128}, {23, 256},
                                                         {10, 1024}, {6, 512}, {2, 2048}, {25, 4096}};
        // The finer kind overrides the category chosen by the switch: an audio file with tag media
        // type 10 goes from 1 to 1024. A type that is not in the table leaves the switch's choice
        // alone.
        if (const auto found = categories.constFind(tag.mediaType); found != categories.cend()) {
            t.category = *found;
        }
    }
    t.title = tag.title;
    t.filesize = int64_t(tag.fileSize);
    t.addedTime = tag.addedTime;
    t.modifiedTime = tag.modifiedTime;
    t.bitrate = tag.bitrate;
    t.sampleRate = tag.sampleRate;
    t.album = tag.album;
    t.albumArtist = orFallback(tag.albumArtist, tag.artist);
    t.artist = tag.artist;
    t.copyright = tag.copyright;
    t.comments = tag.comment;
    t.composer = tag.composer;
    t.duration = double(tag.duration);
    t.discCount = tag.diskCount;
    t.discNumber = tag.diskNumber;
    t.genre = tag.genre;
    t.grouping = tag.grouping;
    // The sort names fall back to values already resolved above, so they must follow them. With
    // artist "A" and no album artist or sort names, `albumArtist` becomes "A" and
    // `albumArtistSort` then becomes "A" too.
    t.albumSort = orFallback(tag.albumSort, t.album);
    t.artistSort = orFallback(tag.artistSort, t.artist);
    t.albumArtistSort = orFallback(tag.albumArtistSort, t.albumArtist);
    t.composerSort = orFallback(tag.composerSort, t.composer);
    t.titleSort = orFallback(tag.titleSort, t.title);
    t.trackCount = tag.trackCount;
    t.trackNumber = tag.trackNumber;
    t.year = tag.year;
    t.season = tag.season;
    t.episodeShow = tag.episodeID;
    t.episodeID = tag.episodeID;
    t.tvEpisode = tag.tvEpisode;
    t.feedURL = tag.feedURL;
    t.podcastIdentifier = tag.podcastIdentifier;
    t.iTunesAccount = tag.iTunesAccount;
    t.releasedDate = tag.releasedDate;
    t.purchasedDate = tag.purchasedDate;
    // Only the first picture is used; a null image stands for none.
    t.artwork = tag.artworks.isEmpty() ? QImage() : tag.artworks.first();
    target.setTags(t);
    return true;
}
