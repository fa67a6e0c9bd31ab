#pragma once

#include <QRect>

#include <memory>

class IM_MediaItem;

// The trim window as the converting list uses it. GUI thread; the list makes one per request.
class ITrimWindow {
public:
    // What a run changed.
    enum Result : int {
        NothingChanged = 0, // or cancelled
        SectionsJoined = 1, // the kept sections make one output
        SectionsSplit = 2,  // every kept section becomes an item of its own
    };

    virtual ~ITrimWindow() = default;
    // Edits the item's kept sections in place, modally, centred on `parentRect` (the caller's
    // window frame; an empty one centres it on the screen). An item without sections gets one
    // over its whole length.
    virtual int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect,
                                      bool isEditList) = 0;
};
