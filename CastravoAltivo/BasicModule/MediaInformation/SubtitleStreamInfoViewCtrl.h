#pragma once

#include "BasicModule/MediaInformation/StreamInfoViewCtrl.h"

struct SubPicStreamInfo;

// The panel of one subtitle stream: its name (else its FourCC text) and language (else its
// description).
class SubtitleStreamInfoViewCtrl : public StreamInfoViewCtrl {
    Q_OBJECT
public:
    static constexpr int kHeight = 150;
    enum Pair { Encode, Language };

    SubtitleStreamInfoViewCtrl();
    void setStreamInfo(const SubPicStreamInfo& info);
};
