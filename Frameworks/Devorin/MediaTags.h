#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>

// What a device library record says of one media file: its kind, category bits and tags.
// A plain record; texts are null when unknown, numbers 0.
struct MediaTags {
    QString title;
    uint64_t mediaType = 0; // 1 audio, 2 video, 4 image, 16 other
    uint64_t category = 0;  // bit set: 0x1 music, 0x2 movie, ... 0x1000 camera video
    int64_t filesize = 0;   // bytes
    QDateTime addedTime;
    QDateTime modifiedTime;
    int32_t bitrate = 0;
    int32_t sampleRate = 0;
    QString album;
    QString albumArtist;
    QString artist;
    QString copyright;
    QString comments;
    QString composer;
    double duration = 0; // seconds
    int32_t discCount = 0;
    int32_t discNumber = 0;
    QString genre;
    QString grouping;
    QString albumSort;
    QString artistSort;
    QString albumArtistSort;
    QString composerSort;
    QString titleSort;
    int32_t trackCount = 0;
    int32_t trackNumber = 0;
    int32_t year = 0;
    int32_t season = 0;
    QString episodeShow;
    QString episodeID;
    int32_t tvEpisode = 0;
    QString feedURL;
    QString podcastIdentifier;
    QString iTunesAccount;
    QString releasedDate;
    QString purchasedDate;
    QImage artwork;
};
