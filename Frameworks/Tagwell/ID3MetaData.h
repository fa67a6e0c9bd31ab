#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

// Everything a file's tags and properties say, as the device transfer reads it. A plain record:
// texts are null when the file has no such tag, numbers 0.
struct ID3MetaData {
    int32_t fileType = 1;   // 1 audio, 2 video
    int32_t mediaType = 1;  // the stored kind, else 1 for audio and 25 for video
    QString title;
    uint64_t fileSize = 0;  // bytes
    QDateTime addedTime;    // the file's creation (birth) time where the file system keeps one
    QDateTime modifiedTime;
    int32_t bitrate = 0;    // kb/s
    int32_t sampleRate = 0; // Hz
    QString album;
    QString albumArtist;
    QString artist;
    QString copyright;
    QString comment;
    QString composer;
    int64_t duration = 0; // seconds
    int32_t diskCount = 0;
    int32_t diskNumber = 0;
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
    QString episodeID;
    int32_t tvEpisode = 0;
    QString feedURL;
    QString podcastIdentifier;
    QString iTunesAccount;
    QString releasedDate;
    QString purchasedDate;
    QList<QImage> artworks;
};
