#pragma once

#include "BasicModule/MediaInformation/StreamInfoViewCtrl.h"

struct VideoStreamInfo;

// The panel of one video stream: encoder, bit rate, resolution, aspect ratio and frame rate.
class VideoStreamInfoViewCtrl : public StreamInfoViewCtrl {
    Q_OBJECT
public:
    static constexpr int kHeight = 220;
    enum Pair { Encoder, CodeRate, Resolution, AspectRatio, FrameRate };

    VideoStreamInfoViewCtrl();
    void setStreamInfo(const VideoStreamInfo& info);

    // The encoder text of a code: its FourCC text, else its bytes from the lowest, a zero lowest
    // byte skipped, up to the next zero byte.
    static QString encoderText(uint32_t fourCC);
    // "%0.2f : 1" of width over height; empty without a positive height.
    static QString aspectRatioText(int32_t width, int32_t height);
};
