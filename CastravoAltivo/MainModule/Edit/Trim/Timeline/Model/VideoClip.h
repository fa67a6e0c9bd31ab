#pragma once

#include "MainModule/Edit/Trim/Timeline/Model/CommonClip.h"

#include <QImage>
#include <QSize>

#include <cstdint>

// A clip of an item with video. Its picture tiles come from the shared snapshot-stream manager,
// which decodes them on its own workers and posts "ThumbnailDataChanged" when some are ready.
// GUI thread.
class VideoClip : public CommonClip {
public:
    using CommonClip::CommonClip;

    // The tile size of the timeline, whatever size is asked about.
    QSize thumbnailRealSize(QSize askedSize) const;
    // The tile at the source time `ms` (nearest within `searchRangeMs`) at `*thumbSize`, or null
    // when it is not decoded yet; `startThreadToGetThumb` has it decoded in the background.
    QImage thumbnailOfTime(int32_t ms, QSize* thumbSize, int32_t searchRangeMs, bool startThreadToGetThumb) const;
    // Lets the manager free the item's tile decoder.
    void UninitThumbDecode() const;
    // The item's picture size in pixels.
    QSize getOriginSize() const;

    std::shared_ptr<CommonClip> copy() const override;
};
