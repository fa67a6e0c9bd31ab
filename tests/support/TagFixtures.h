#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Tagged media files made at test time, and their tags read back with ffprobe.
namespace TagFixtures {

// A copy of a small fixture (an MP4 with sound, or an MP3 for `video` false) written as
// `folder`/`name` with the ffmpeg "-metadata" entries `tags` ("title=..."); empty when ffmpeg failed.
QString taggedCopy(const QString& folder, const QString& name, bool video, const QStringList& tags);

// The format's tags as ffprobe reads them, keys in lower case; empty when ffprobe failed.
QVariantMap probedTags(const QString& path);

// How many streams ffprobe marks as an attached picture (a cover); -1 when ffprobe failed.
int attachedPictures(const QString& path);

} // namespace TagFixtures
