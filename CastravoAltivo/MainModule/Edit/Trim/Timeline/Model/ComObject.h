#pragma once

#include <memory>

class IM_MediaItem;

// Base of the timeline's model objects: the media item they belong to, held for the object's
// life. The timeline is rebuilt from the item on every opening, so nothing archives these objects.
// GUI thread.
class ComObject {
public:
    ComObject() = default;
    explicit ComObject(std::shared_ptr<IM_MediaItem> mediaItem);
    virtual ~ComObject();

    const std::shared_ptr<IM_MediaItem>& mediaItem() const { return m_mediaItem; }
    void setMediaItem(std::shared_ptr<IM_MediaItem> mediaItem);

private:
    std::shared_ptr<IM_MediaItem> m_mediaItem;
};
