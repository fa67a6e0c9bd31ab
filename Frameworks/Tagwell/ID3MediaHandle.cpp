/*
 * Fills a flat ID3MetaData record from one file. Each fullMetaData() call reads the file anew
 * through TagwellCodec, adds the size and times from the file system and decodes the cover.
 * Nothing is cached, so two calls can differ when the file changes in between.
 */
#include "Tagwell/ID3MediaHandle.h"

#include "Tagwell/TagwellCodec.h"

#include <QFileInfo>

ID3MediaHandle::ID3MediaHandle(const QString& path) : m_path(path) {}

std::shared_ptr<ID3MetaData> ID3MediaHandle::fullMetaData() const
{
    // With a null failure argument the reason is not handed back; the codec still logs it, and the
    // caller sees a null result.
    const std::optional<TagwellFileInfo> info = TagwellCodec::read(m_path, nullptr);
    // A cover without text fields counts as tags too, so such a file still yields a record.
    if (!info || !info->hasTags) {
        return nullptr;
    }
    const TagwellTags& tags = info->tags;
    auto record = std::make_shared<ID3MetaData>();
    record->fileType = info->fileType;
    // Falls back when the field is missing; a stored 0 is kept, unlike in
    // TagravelTagMap::recordFor().
    record->mediaType = tags.has(TagwellField::mediaType) ? tags.number(TagwellField::mediaType)
                                                          : (info->fileType == 2 ? 25 : 1);
    const QFileInfo file(m_path);
    record->fileSize = static_cast<uint64_t>(file.size());
    record->addedTime = file.birthTime();
    record->modifiedTime = file.lastModified();
    record->bitrate = info->bitrate;
    record->sampleRate = info->sampleRate;
    record->duration = info->durationSeconds;
    record->title = tags.text(TagwellField::title);
    record->album = tags.text(TagwellField::album);
    record->albumArtist = tags.text(TagwellField::albumArtist);
    record->artist = tags.text(TagwellField::artist);
    record->copyright = tags.text(TagwellField::copyright);
    record->comment = tags.text(TagwellField::comment);
    record->composer = tags.text(TagwellField::composer);
    record->diskCount = tags.number(TagwellField::discCount);
    record->diskNumber = tags.number(TagwellField::discNumber);
    record->genre = tags.text(TagwellField::genre);
    record->grouping = tags.text(TagwellField::grouping);
    record->albumSort = tags.text(TagwellField::albumSort);
    record->artistSort = tags.text(TagwellField::artistSort);
    record->albumArtistSort = tags.text(TagwellField::albumArtistSort);
    record->composerSort = tags.text(TagwellField::composerSort);
    record->titleSort = tags.text(TagwellField::titleSort);
    record->trackCount = tags.number(TagwellField::trackCount);
    record->trackNumber = tags.number(TagwellField::trackNumber);
    record->year = tags.number(TagwellField::year);
    // The codec holds this as text: "3" gives 3, while a missing text or one like "3a" gives 0.
    record->season = tags.text(TagwellField::season).toInt();
    record->episodeID = tags.text(TagwellField::episodeID);
    record->tvEpisode = tags.text(TagwellField::episode).toInt();
    record->feedURL = tags.text(TagwellField::feedURL);
    record->podcastIdentifier = tags.text(TagwellField::podcastIdentifier);
    record->iTunesAccount = tags.text(TagwellField::iTunesAccount);
    record->releasedDate = tags.text(TagwellField::releaseDate);
    record->purchasedDate = tags.text(TagwellField::purchasedDate);
    // The image is null for missing or undecodable data; artworks then stays empty and the rest of
    // the record is still returned.
    const QImage cover = QImage::fromData(tags.artwork);
    if (!cover.isNull()) {
        record->artworks.append(cover);
    }
    return record;
}
