#pragma once

#include <QString>
#include <QUrl>

// The last steps of a download: checking that what arrived is media, and putting it in place.
namespace FinishedFile {

// Smaller than this is a failed merge or an error page, not a video.
constexpr qint64 kMinimumMediaBytes = 1024;

// An empty text when `path` is a media file libavformat can open with at least one stream; else
// the sentence that says what is wrong.
QString mediaRefusal(const QString& path);

struct Placed {
    QString path;
    QString error;
};
// Moves `source` into `folder` as "<name>.<extension>", or "<name> (1).<extension>"... when that
// is taken; never replaces a file, also when another program makes one meanwhile.
Placed moveToFreeName(const QString& source, const QString& folder, const QString& name, const QString& extension);

struct Request {
    // What the download left, in the task's hidden folder.
    QString file;
    QString folder;
    QString partialFolder;
    QString name;
    QString extension;
    QString logFileID;
    QString thumbnailUrl;
    QUrl pageUrl;
};
struct Result {
    // A sentence when the file is refused or cannot be put in place; the rest is then empty.
    QString error;
    // The file itself was refused (not media), as against one that could not be put in place.
    bool refused = false;
    QString path;
    QString subtitle;
    QString thumbnail;
    QString icon;
};
// Checks the file, moves it and its subtitles into the folder under free names and fetches the
// thumbnail and the site icon (into the engine's folders; missing images are no failure).
// Blocks: run it on a worker thread.
Result place(const Request& request);

} // namespace FinishedFile
