#pragma once

#include "Tagwell/TagwellTags.h"

#include <QString>
#include <QStringList>

#include <optional>

// Why reading or writing a file's tags failed.
enum class TagwellStatus {
    Ok,
    Missing,     // no file at the path
    Unsupported, // no reader for the format, or a file its reader finds invalid
    ReadFailed,
    WriteFailed,
};

struct TagwellFailure {
    TagwellStatus status = TagwellStatus::Ok;
    QString reason; // a sentence
};

// The one tag codec: TagLib for the formats it knows (a table per container), libavformat for
// Matroska and WebM. Blocking and reentrant: any thread may call, one call per file at a time.
namespace TagwellCodec {

// Extensions (lower case) whose tags can be read and written.
QStringList supportedExtensions();

std::optional<TagwellFileInfo> read(const QString& path, TagwellFailure* failure);

// Writes the changes of `tags` (TagwellTags' rules). The file is never changed in place: a
// changed copy replaces it in one rename, so a failure leaves it byte for byte as it was. A
// symbolic link is written at its target.
bool write(const QString& path, const TagwellTags& tags, TagwellFailure* failure);

} // namespace TagwellCodec
