/*
 * Builds a play item from a path and subtitle files, leaving the other fields at their in-class
 * defaults.
 */
#include "MainModule/MediaPlayer/MediaPlayerItem.h"

std::shared_ptr<MediaPlayerItem> MediaPlayerItem::playItemWithFilePath(const QString& path,
                                                                       const QStringList& exSubtitles)
{
    auto item = std::make_shared<MediaPlayerItem>();
    item->m_filePath = path;
    item->m_exSubtitles = exSubtitles;
    return item;
}
