#pragma once

#include "Questrel/tagMediaInfo.h"

#include <QString>

// One media item: a source file and the settings of its output. Items are shared between the
// lists and the engines through std::shared_ptr. They are set up on the GUI thread before an
// engine is handed one; engines only read them.
class IM_MediaItem {
public:
    IM_MediaItem() = default;
    explicit IM_MediaItem(const QString& mediaPath);
    IM_MediaItem(const IM_MediaItem&) = delete;
    IM_MediaItem& operator=(const IM_MediaItem&) = delete;

    QString mediaPath() const;
    void setMediaPath(const QString& path);

    // Points into the item: stable for the item's life and never null.
    tagMediaInfo* mediaInfo() { return &m_mediaInfo; }
    const tagMediaInfo* mediaInfo() const { return &m_mediaInfo; }

private:
    QString m_mediaPath;
    tagMediaInfo m_mediaInfo;
};
