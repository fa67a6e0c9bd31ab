#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <utility>

// Field names shared by every container table. A field a container has no common home for is
// stored in that container's free-form tag under this name.
namespace TagwellField {
inline const QString title = QStringLiteral("title");
inline const QString artist = QStringLiteral("artist");
inline const QString album = QStringLiteral("album");
inline const QString albumArtist = QStringLiteral("albumArtist");
inline const QString genre = QStringLiteral("genre");
inline const QString comment = QStringLiteral("comment");
inline const QString composer = QStringLiteral("composer");
inline const QString copyright = QStringLiteral("copyright");
inline const QString grouping = QStringLiteral("grouping");
inline const QString titleSort = QStringLiteral("titleSort");
inline const QString artistSort = QStringLiteral("artistSort");
inline const QString albumSort = QStringLiteral("albumSort");
inline const QString albumArtistSort = QStringLiteral("albumArtistSort");
inline const QString composerSort = QStringLiteral("composerSort");
inline const QString releaseDate = QStringLiteral("releaseDate"); // text as given ("2021-03-04")
inline const QString year = QStringLiteral("year");               // number
inline const QString trackNumber = QStringLiteral("trackNumber"); // numbers
inline const QString trackCount = QStringLiteral("trackCount");
inline const QString discNumber = QStringLiteral("discNumber");
inline const QString discCount = QStringLiteral("discCount");
inline const QString tvname = QStringLiteral("tvname"); // the show's name
inline const QString season = QStringLiteral("season"); // text; a number where the container wants one
inline const QString episode = QStringLiteral("episode");
inline const QString episodeID = QStringLiteral("episodeID");
inline const QString overview = QStringLiteral("overview");
inline const QString tagLine = QStringLiteral("tagLine");
inline const QString contentRating = QStringLiteral("contentRating"); // "mpaa|PG-13|300|"
inline const QString hdVideo = QStringLiteral("hdVideo");             // number
inline const QString mediaType = QStringLiteral("mediaType");         // number
inline const QString rating = QStringLiteral("rating");               // text of a level 0 to 5
inline const QString actors = QStringLiteral("actors");               // lists
inline const QString directors = QStringLiteral("directors");
inline const QString screenWriters = QStringLiteral("screenWriters");
inline const QString producers = QStringLiteral("producers");
inline const QString feedURL = QStringLiteral("feedURL");
inline const QString podcastIdentifier = QStringLiteral("podcastIdentifier");
inline const QString iTunesAccount = QStringLiteral("iTunesAccount");
inline const QString purchasedDate = QStringLiteral("purchasedDate");

// Fields whose values are numbers, and those whose values are lists; the others are text.
bool isNumber(const QString& field);
bool isList(const QString& field);
// A value read as text, turned into the type `field` holds.
QVariant typed(const QString& field, const QStringList& values);

// Every name above, to map a free-form key read back to its field whatever its case.
const QStringList& all();
// The field of `key` (compared without case), or an empty string.
QString canonical(const QString& key);
} // namespace TagwellField

// The tags of one file, by field name. Values are text (QString), numbers (int) or lists
// (QStringList), as each name above says.
//
// Reading fills only what the file holds. Writing changes only the fields present: a present
// empty value (empty text, 0, empty list) removes the field from the file, an absent one leaves
// it as the file has it.
struct TagwellTags {
    QVariantMap fields;
    // The front cover as encoded bytes (JPEG or PNG). Reading: the file's first picture.
    QByteArray artwork;
    // Writing: the cover is replaced by `artwork` (an empty one removes it); else left alone.
    bool replaceArtwork = false;

    bool has(const QString& field) const { return fields.contains(field); }
    QString text(const QString& field) const { return fields.value(field).toString(); }
    int number(const QString& field) const { return fields.value(field).toInt(); }
    QStringList list(const QString& field) const { return fields.value(field).toStringList(); }

    // The date text to write: none to leave the file's date, an empty one to remove it. The
    // release date wins; a year alone is written as its number.
    std::optional<QString> dateToWrite() const;
    // Sets releaseDate from a stored date, and year from its leading four digits.
    void putDate(const QString& date);
    // The number and count to write for a pair of fields (track, disc): none when neither is
    // present; a missing one counts as 0.
    std::optional<std::pair<int, int>> pairToWrite(const QString& numberField, const QString& countField) const;
    // The stored text of a pair: "n/m", "n" without a count, empty without a number.
    static QString pairText(const std::pair<int, int>& pair);
    // Stores a number and count read as "n" or "n/m" text; zeros are not stored.
    void putPair(const QString& numberField, const QString& countField, const QString& text);
    void putPair(const QString& numberField, const QString& countField, int number, int count);
};

// What reading a file tells beside its tags.
struct TagwellFileInfo {
    TagwellTags tags;
    bool hasTags = false;     // the file holds at least one tag or a picture
    int32_t fileType = 1;     // 2 when a video stream that is not cover art exists, else 1
    int32_t bitrate = 0;      // kb/s
    int32_t sampleRate = 0;   // Hz
    int64_t durationSeconds = 0;
};
