#include "Questrel/IM_MediaItem.h"

IM_MediaItem::IM_MediaItem(const QString& mediaPath) : m_mediaPath(mediaPath) {}

QString IM_MediaItem::mediaPath() const
{
    return m_mediaPath;
}

void IM_MediaItem::setMediaPath(const QString& path)
{
    m_mediaPath = path;
}
