/*
 * Gives typed access to the video properties of a record without adding data members. The
 * accessors hand a property name to the inherited text(), list(), number() and setValue(), so
 * getter and setter must use the same name. A new property needs its accessors here and an entry
 * of that name and a fitting type in propertyList().
 */
#pragma once

#include "Tagravel/MediaMetaData.h"

// The tags of a video file or a video catalogue answer (movie, TV show, music video).
class VideoMediaMetaData : public MediaMetaData {
public:
    VideoMediaMetaData();

    // Copies as a VideoMediaMetaData, so a caller holding a base pointer keeps the derived class.
    std::shared_ptr<MediaMetaData> clone() const override;
    const QList<Property>& propertyList() const override;

    QString tvname() const { return text(QStringLiteral("tvname")); }
    void setTvname(const QString& value) { setValue(QStringLiteral("tvname"), value); }
    QStringList actors() const { return list(QStringLiteral("actors")); }
    void setActors(const QStringList& value) { setValue(QStringLiteral("actors"), value); }
    QStringList directors() const { return list(QStringLiteral("directors")); }
    void setDirectors(const QStringList& value) { setValue(QStringLiteral("directors"), value); }
    QStringList screenWriters() const { return list(QStringLiteral("screenWriters")); }
    void setScreenWriters(const QStringList& value) { setValue(QStringLiteral("screenWriters"), value); }
    QString tagLine() const { return text(QStringLiteral("tagLine")); }
    void setTagLine(const QString& value) { setValue(QStringLiteral("tagLine"), value); }
    QString overview() const { return text(QStringLiteral("overview")); }
    void setOverview(const QString& value) { setValue(QStringLiteral("overview"), value); }
    // The picture: a file path or a web address.
    QString banner() const { return text(QStringLiteral("banner")); }
    // TagravelTagMap::recordFor() puts the path of the saved cover here; audio records take it
    // through setArtworkUrl() instead.
    void setBanner(const QString& value) { setValue(QStringLiteral("banner"), value); }
    // Season and episode are texts, so a value such as "01" can keep its leading zero.
    QString season() const { return text(QStringLiteral("season")); }
    void setSeason(const QString& value) { setValue(QStringLiteral("season"), value); }
    QString episode() const { return text(QStringLiteral("episode")); }
    void setEpisode(const QString& value) { setValue(QStringLiteral("episode"), value); }
    // The extended rating text, "mpaa|PG-13|300|" (MovieRating).
    QString contentRating() const { return text(QStringLiteral("contentRating")); }
    void setContentRating(const QString& value) { setValue(QStringLiteral("contentRating"), value); }
    int32_t hdVideo() const { return number(QStringLiteral("hdVideo")); } // 0 standard, 1 HD
    void setHdVideo(int32_t value) { setValue(QStringLiteral("hdVideo"), value); }
};
