#pragma once

#include <QSizeF>
#include <QString>

#include <cstdint>

class IM_MediaItem;

// What the application adds to the media items of the probing framework.
namespace MediaItemExtended {

// The output width and height of the item, from its media information.
QSizeF dstResolutionSize(const IM_MediaItem& item);

// The size in bytes of the file at `path` from its attributes; 0 when they cannot be read.
uint64_t getFileSize(const QString& path);

} // namespace MediaItemExtended
