#pragma once

#include <QList>
#include <QRect>

#include <cstdint>
#include <memory>

class IM_MediaItem;
class MediaItemViewCtr;

// The edit window (crop, effect, subtitle panes) as the converting list uses it. GUI thread; the
// list makes one per request and keeps what changedMediaItemArray gives past the window.
class IEffectWindow {
public:
    // Panes.
    static constexpr int32_t kCropPane = 1;
    static constexpr int32_t kEffectPane = 2;
    static constexpr int32_t kSubtitlePane = 4;

    virtual ~IEffectWindow() = default;
    // The row of the item being edited (not owned, alive for the run).
    virtual void setMediaItemViewCtrl(MediaItemViewCtr* row) = 0;
    // The items the preview may step through with previous and next.
    virtual void resetMediaItemArray(const QList<std::shared_ptr<IM_MediaItem>>& items) = 0;
    // Runs modally on `pane`, centred on `parentRect`; edits are written into the items.
    virtual int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, int32_t pane, const QRect& parentRect,
                                      bool isEditList) = 0;
    // The items whose edits were saved during the run.
    virtual QList<std::shared_ptr<IM_MediaItem>> changedMediaItemArray() const = 0;
};
