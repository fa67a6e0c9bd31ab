/*
 * Answers a video clip's picture questions by passing them, with the clip's item, to the shared
 * snapshot-stream manager, and gives null or empty results when there is no item.
 */
#include "VideoClip.h"

#include "Lumivar/IM_SnapshotStream.h"
#include "Lumivar/IM_SnapshotStreamMgr.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

namespace {
constexpr QSize kTileSize(79, 49);
}

QSize VideoClip::thumbnailRealSize(QSize) const
{
    return kTileSize;
}

QImage VideoClip::thumbnailOfTime(int32_t ms, QSize* thumbSize, int32_t searchRangeMs, bool startThreadToGetThumb) const
{
    if (!mediaItem()) {
        return {};
    }
    const QSize size = thumbSize && thumbSize->isValid() ? *thumbSize : kTileSize;
    const auto stream = IM_SnapshotStreamMgr::commonSnapshotStreamMgr().snapshotStreamOfMediaItem(mediaItem(), size);
    if (!stream) {
        return {};
    }
    // Reports the stream's own tile size back to the caller, which may differ from the one asked
    // for.
    if (thumbSize) {
        *thumbSize = stream->thumbSize();
    }
    return stream->thumbnailAtTime(ms, searchRangeMs, startThreadToGetThumb);
}

void VideoClip::UninitThumbDecode() const
{
    if (mediaItem()) {
        IM_SnapshotStreamMgr::commonSnapshotStreamMgr().UninitThumbDecodeOfMediaItem(mediaItem());
    }
}

QSize VideoClip::getOriginSize() const
{
    return mediaItem() ? QSize(mediaItem()->width(), mediaItem()->height()) : QSize();
}

std::shared_ptr<CommonClip> VideoClip::copy() const
{
    // The section is copied too, so trimming the copy leaves this clip's section alone.
    auto clip = std::make_shared<VideoClip>(mediaItem(), trimSection() ? trimSection()->copy() : nullptr);
    copyFieldsInto(*clip);
    return clip;
}
