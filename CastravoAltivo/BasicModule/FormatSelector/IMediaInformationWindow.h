#pragma once

#include <QRect>

#include <memory>

class IM_MediaItem;

// The media information window as the converting list uses it: shown modally over a parent
// rectangle (screen coordinates) for one item. GUI thread.
class IMediaInformationWindow {
public:
    virtual ~IMediaInformationWindow() = default;
    virtual void runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item, const QRect& parentRect) = 0;
};
