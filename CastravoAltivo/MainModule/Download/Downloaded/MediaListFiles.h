#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the media lists (finished downloads, converted files) do alike with their entries' files:
// the search match, the name checks of a rename, the subtitle files beside a video, the folder their
// thumbnails are kept in, and the seam through which an entry is played. Thread-safe (no state).
namespace MediaListFiles {

// Longest file name a rename keeps, in characters.
inline constexpr int kMaxFileNameLength = 200;
// The lists' thumbnails, in "<XDG data home>/Castravo".
inline const QString kThumbnailFolderName = QStringLiteral("Thumbnail");

// What the player gets of an entry: its file and the subtitle files beside it.
struct PlayItem {
    QString filePath;
    QStringList subtitles;
};
// Plays an entry in the shared player window, the list answering its previous / next questions.
// A list without one only logs the request.
using Play = std::function<void(const PlayItem& item)>;

// Whether `fileName` holds `search`, ignoring letter case and diacritics. The text is matched
// literally: quotes and backslashes are characters like any other.
bool fileNameMatches(const QString& fileName, const QString& search);
// The form fileNameMatches compares: case folded, combining marks stripped.
QString searchKey(const QString& text);

// "<XDG data home>/Castravo/Thumbnail".
QString thumbnailFolder();
// Moves a fetched thumbnail into the thumbnail folder (made private, 0700) under a free name; the
// old path when the folder or the move fails.
QString storeThumbnail(const QString& file);

// The first kMaxFileNameLength characters of a new name.
QString rightFileNameLength(const QString& name);
// Something is left once every blank is removed.
bool hasVisibleCharacters(const QString& name);
// A usable file name: not null, not blank, none of "*|:\"<>?\\/".
bool isRightFileName(const QString& name);
// Subtitle files beside `mediaPath` whose names begin with its own, sorted without letter case.
QStringList getExternalSubtitleWithFile(const QString& mediaPath);

} // namespace MediaListFiles
