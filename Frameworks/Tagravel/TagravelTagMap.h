#pragma once

#include "Tagravel/MediaMetaData.h"
#include "Tagwell/TagwellTags.h"

#include <QString>

#include <memory>

// Between the records and the codec's tags. Private to the framework.
namespace TagravelTagMap {

// The record of a file read: a VideoMediaMetaData for a video file, else an
// AudioMediaMetaData. The picture is saved into `artworkFolder` (when given) and named by
// `banner` or `artworkUrl`.
std::shared_ptr<MediaMetaData> recordFor(const TagwellFileInfo& info, const QString& artworkFolder);

// The changes a record makes to its file: the properties it holds (an absent one is left as the
// file has it) and, when `artworkPath` names a picture file, that picture. A media type that is
// the default of the file type is not stored.
TagwellTags tagsFor(const MediaMetaData& record);

} // namespace TagravelTagMap
