#pragma once

#include <QString>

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

} // namespace FinishedFile
