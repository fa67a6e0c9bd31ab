#pragma once

#include "Devorin/IAsyncTask.h"
#include "Devorin/MediaTags.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <any>
#include <cstdint>
#include <memory>

// One media object of a device library, or a new record about to be written to it. The other
// facets an object may have (IVideo, IPhoto, IIOSPhoto, IPlayableMedia) are separate interfaces
// the same object also implements; test for them with dynamic_cast. Device texts are outside
// input: a title or path may hold any character. Shared through std::shared_ptr; any thread.
class IMedia {
public:
    virtual ~IMedia() = default;

    virtual int64_t Id() const = 0;
    // Device flags; values above 7 mark hidden or pending entries.
    virtual uint64_t attributes() const { return 0; }
    // The size the library's database records, bytes.
    virtual int64_t dbSize() const = 0;
    // The file's path on the device.
    virtual QString path() const = 0;

    // The record's kind and tags, read and replaced whole.
    virtual MediaTags tags() const = 0;
    virtual void setTags(const MediaTags& tags) = 0;

    // Writes a thumbnail of at most `size` as JPEG to `localPath`; null when the object cannot.
    virtual std::shared_ptr<IAsyncTask> downloadThumbnail(const QString& localPath, QSize size,
                                                          IAsyncTaskDelegate* delegate, const std::any& userState)
    {
        (void)localPath, (void)size, (void)delegate, (void)userState;
        return nullptr;
    }
    // Writes the local file at `localPath` as this record's file on the device; null when the
    // record cannot take a file.
    virtual std::shared_ptr<IAsyncTask> write(const QString& localPath, IAsyncTaskDelegate* delegate,
                                              const std::any& userState)
    {
        (void)localPath, (void)delegate, (void)userState;
        return nullptr;
    }

    QString title() const { return tags().title; }
    int64_t filesize() const { return tags().filesize; }
    QDateTime modifiedTime() const { return tags().modifiedTime; }
    uint64_t category() const { return tags().category; }
    uint64_t mediaType() const { return tags().mediaType; }
    QString album() const { return tags().album; }
    QString albumArtist() const { return tags().albumArtist; }
    QString artist() const { return tags().artist; }
    QString composer() const { return tags().composer; }
    QString albumSort() const { return tags().albumSort; }
    QString artistSort() const { return tags().artistSort; }
    QString albumArtistSort() const { return tags().albumArtistSort; }
    QString composerSort() const { return tags().composerSort; }
    QString titleSort() const { return tags().titleSort; }

#define DEVORIN_TAG_SETTER(Type, setter, field)                                                                        \
    void setter(const Type& value)                                                                                     \
    {                                                                                                                  \
        MediaTags t = tags();                                                                                          \
        t.field = value;                                                                                               \
        setTags(t);                                                                                                    \
    }
    DEVORIN_TAG_SETTER(QString, setTitle, title)
    DEVORIN_TAG_SETTER(uint64_t, setMediaType, mediaType)
    DEVORIN_TAG_SETTER(uint64_t, setCategory, category)
    DEVORIN_TAG_SETTER(int64_t, setFilesize, filesize)
    DEVORIN_TAG_SETTER(QDateTime, setAddedTime, addedTime)
    DEVORIN_TAG_SETTER(QDateTime, setModifiedTime, modifiedTime)
    DEVORIN_TAG_SETTER(int32_t, setBitrate, bitrate)
    DEVORIN_TAG_SETTER(int32_t, setSampleRate, sampleRate)
    DEVORIN_TAG_SETTER(QString, setAlbum, album)
    DEVORIN_TAG_SETTER(QString, setAlbumArtist, albumArtist)
    DEVORIN_TAG_SETTER(QString, setArtist, artist)
    DEVORIN_TAG_SETTER(QString, setCopyright, copyright)
    DEVORIN_TAG_SETTER(QString, setComments, comments)
    DEVORIN_TAG_SETTER(QString, setComposer, composer)
    DEVORIN_TAG_SETTER(double, setDuration, duration)
    DEVORIN_TAG_SETTER(int32_t, setDiscCount, discCount)
    DEVORIN_TAG_SETTER(int32_t, setDiscNumber, discNumber)
    DEVORIN_TAG_SETTER(QString, setGenre, genre)
    DEVORIN_TAG_SETTER(QString, setGrouping, grouping)
    DEVORIN_TAG_SETTER(QString, setAlbumSort, albumSort)
    DEVORIN_TAG_SETTER(QString, setArtistSort, artistSort)
    DEVORIN_TAG_SETTER(QString, setAlbumArtistSort, albumArtistSort)
    DEVORIN_TAG_SETTER(QString, setComposerSort, composerSort)
    DEVORIN_TAG_SETTER(QString, setTitleSort, titleSort)
    DEVORIN_TAG_SETTER(int32_t, setTrackCount, trackCount)
    DEVORIN_TAG_SETTER(int32_t, setTrackNumber, trackNumber)
    DEVORIN_TAG_SETTER(int32_t, setYear, year)
    DEVORIN_TAG_SETTER(int32_t, setSeason, season)
    DEVORIN_TAG_SETTER(QString, setEpisodeShow, episodeShow)
    DEVORIN_TAG_SETTER(QString, setEpisodeID, episodeID)
    DEVORIN_TAG_SETTER(int32_t, setTvEpisode, tvEpisode)
    DEVORIN_TAG_SETTER(QString, setFeedURL, feedURL)
    DEVORIN_TAG_SETTER(QString, setPodcastIdentifier, podcastIdentifier)
    DEVORIN_TAG_SETTER(QString, setITunesAccount, iTunesAccount)
    DEVORIN_TAG_SETTER(QString, setReleasedDate, releasedDate)
    DEVORIN_TAG_SETTER(QString, setPurchasedDate, purchasedDate)
    DEVORIN_TAG_SETTER(QImage, setArtwork, artwork)
#undef DEVORIN_TAG_SETTER
};
