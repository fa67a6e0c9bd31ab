/*
 * Holds the media item of a timeline object through shared ownership; the item may be null.
 */
#include "ComObject.h"

#include "Questrel/IM_MediaItem.h"

#include <utility>

ComObject::ComObject(std::shared_ptr<IM_MediaItem> mediaItem) : m_mediaItem(std::move(mediaItem)) {}

ComObject::~ComObject() = default;

void ComObject::setMediaItem(std::shared_ptr<IM_MediaItem> mediaItem)
{
    m_mediaItem = std::move(mediaItem);
}
