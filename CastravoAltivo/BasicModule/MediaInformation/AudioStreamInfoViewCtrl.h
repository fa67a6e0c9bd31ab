#pragma once

#include "BasicModule/MediaInformation/StreamInfoViewCtrl.h"

struct AudioStreamInfo;

// The panel of one audio stream: encoder, bit rate, channels and sample rate.
class AudioStreamInfoViewCtrl : public StreamInfoViewCtrl {
    Q_OBJECT
public:
    static constexpr int kHeight = 180;
    enum Pair { Encoder, CodeRate, Channel, SampleRate };

    AudioStreamInfoViewCtrl();
    void setStreamInfo(const AudioStreamInfo& info);
};
