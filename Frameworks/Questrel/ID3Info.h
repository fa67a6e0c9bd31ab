#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QString>

#include <cstdint>

// Kinds of video a tag names (videoKind).
inline constexpr int32_t kVideoKindHomeVideo = 0;
inline constexpr int32_t kVideoKindMusic = 1;
inline constexpr int32_t kVideoKindMusicVideo = 6;
inline constexpr int32_t kVideoKindMovie = 9;
inline constexpr int32_t kVideoKindTVShow = 10;

// The tags of a media item, read from the source's container and written into the output.
struct ID3Info {
    QString title;
    QString show;
    int32_t season = 0;
    int32_t episode = 0;
    QString actors;
    QString directors;
    QString screenwriters;
    QString tagline;
    QString description;
    QString comment;
    QString genre;
    QString releaseDate;
    QString contentRating;
    int32_t definition = 0; // 0 standard, 1 720p, 2 1080p
    QString picturePath;    // artwork image file
    int32_t videoKind = kVideoKindHomeVideo;
    QString artist;
    QString album;
    QString albumArtist;
    QString year;
    int32_t trackNumber = 0;
    int32_t trackCount = 0;
    int32_t discNumber = 0;
    int32_t discCount = 0;
    int32_t rating = 0;
    int64_t bitrate = 0;

    void setVideoKind(int32_t kind) { videoKind = kind; }

    // Brings the engine form (`metaDataInfo`) up to date with the fields above; the year falls
    // back to the release date's.
    void setDataInfoToEncoding()
    {
        dataInfo.title = title;
        dataInfo.artist = artist;
        dataInfo.album = album;
        dataInfo.albumArtist = albumArtist;
        dataInfo.genre = genre;
        dataInfo.comment = comment;
        dataInfo.year = year.isEmpty() ? releaseDate.left(4) : year;
    }
    // The tags in the engine's form, as of the last `setDataInfoToEncoding`.
    const MetaDataInfo& metaDataInfo() const { return dataInfo; }

    MetaDataInfo dataInfo;
    bool operator==(const ID3Info&) const = default;
};
