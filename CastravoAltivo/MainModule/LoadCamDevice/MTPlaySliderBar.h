#pragma once

#include "MainModule/LoadCamDevice/PlaySliderBar.h"

// The clip player's slider: the whole track image stretched over the track and the played part
// cut from the played image's left, without end slices.
class MTPlaySliderBar : public PlaySliderBar {
    Q_OBJECT
public:
    using PlaySliderBar::PlaySliderBar;

protected:
    void drawTrack(QPainter& painter) override;
};
