/*
 * Gives typed access to the audio tags, whose values are held by the base class under text keys.
 * Each getter reads through text() or number() and its setter writes through setValue() with the
 * same key; the class adds no data members. propertyList() names the same keys with their types,
 * so a new tag needs an entry there as well as its accessors here.
 */
#pragma once

#include "Tagravel/MediaMetaData.h"

// The tags of an audio file or a music catalogue answer.
class AudioMediaMetaData : public MediaMetaData {
public:
    AudioMediaMetaData();

    std::shared_ptr<MediaMetaData> clone() const override;
    // The reference stays valid after the object is gone, because the list is a static one.
    const QList<Property>& propertyList() const override;

    // A key misspelt in one accessor of a pair still compiles, but the getter would then no longer
    // read what the setter wrote.
    QString artist() const { return text(QStringLiteral("artist")); }
    void setArtist(const QString& value) { setValue(QStringLiteral("artist"), value); }
    QString album() const { return text(QStringLiteral("album")); }
    void setAlbum(const QString& value) { setValue(QStringLiteral("album"), value); }
    QString albumArtist() const { return text(QStringLiteral("albumArtist")); }
    void setAlbumArtist(const QString& value) { setValue(QStringLiteral("albumArtist"), value); }
    int32_t year() const { return number(QStringLiteral("year")); }
    void setYear(int32_t value) { setValue(QStringLiteral("year"), value); }
    // Number and count are separate tags: track 3 of 12 is stored as 3 and 12.
    int32_t trackNumber() const { return number(QStringLiteral("trackNumber")); }
    void setTrackNumber(int32_t value) { setValue(QStringLiteral("trackNumber"), value); }
    int32_t trackCount() const { return number(QStringLiteral("trackCount")); }
    void setTrackCount(int32_t value) { setValue(QStringLiteral("trackCount"), value); }
    int32_t discNumber() const { return number(QStringLiteral("discNumber")); }
    void setDiscNumber(int32_t value) { setValue(QStringLiteral("discNumber"), value); }
    int32_t discCount() const { return number(QStringLiteral("discCount")); }
    void setDiscCount(int32_t value) { setValue(QStringLiteral("discCount"), value); }
    // The picture: a file path or a web address.
    QString artworkUrl() const { return text(QStringLiteral("artworkUrl")); }
    // Stores the text as given; nothing is loaded here.
    void setArtworkUrl(const QString& value) { setValue(QStringLiteral("artworkUrl"), value); }
    // The level 0 to 5 as decimal text.
    QString rating() const { return text(QStringLiteral("rating")); }
    // Takes text, not a number, in line with the Text type in propertyList(): pass "4" for level
    // 4. The range is not checked here.
    void setRating(const QString& value) { setValue(QStringLiteral("rating"), value); }
    int32_t bitrate() const { return number(QStringLiteral("bitrate")); } // kb/s
    // The unit differs from the encoder records, which count bits per second: 320 here corresponds
    // to 320000 there.
    void setBitrate(int32_t value) { setValue(QStringLiteral("bitrate"), value); }
};
