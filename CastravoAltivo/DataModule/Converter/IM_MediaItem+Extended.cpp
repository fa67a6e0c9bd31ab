/*
 * Reads an item's output size from its media information and a file's byte size from disk, where
 * an empty path, a missing file and an empty file all give 0.
 */
#include "DataModule/Converter/IM_MediaItem+Extended.h"

#include "Questrel/IM_MediaItem.h"

#include <QFileInfo>

namespace MediaItemExtended {

QSizeF dstResolutionSize(const IM_MediaItem& item)
{
    const tagMediaInfo* info = item.mediaInfo();
    return QSizeF(info->dstWidth, info->dstHeight);
}

uint64_t getFileSize(const QString& path)
{
    if (path.isEmpty()) {
        return 0;
    }
    const QFileInfo info(path);
    return info.exists() ? uint64_t(info.size()) : 0;
}

} // namespace MediaItemExtended
