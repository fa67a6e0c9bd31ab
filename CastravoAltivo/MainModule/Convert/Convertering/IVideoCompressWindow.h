#pragma once

#include <QVariantMap>

#include <memory>

class IM_MediaItem;

// The video compressor window as the converting list uses it. GUI thread; one per request.
class IVideoCompressWindow {
public:
    static constexpr int kConfirmed = 1;

    virtual ~IVideoCompressWindow() = default;
    // The settings to start from (kVCompressBitRateKey, kVCompressWidthKey, kVCompressHeightKey);
    // empty for none.
    virtual void setCompressParam(const QVariantMap& param) = 0;
    // Runs modally over the main window; kConfirmed when the user confirmed.
    virtual int runModalWithMediaItem(const std::shared_ptr<IM_MediaItem>& item) = 0;
    // The settings chosen.
    virtual QVariantMap compressParam() const = 0;
};
