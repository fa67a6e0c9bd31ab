#pragma once

#include "Foundation/CocoaControl/View/BackgroundView.h"

// A background panel laid out top-down: its origin edge (and bottom line) is the top.
class FlipBackgroundView : public BackgroundView {
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;
    bool isFlipped() const override { return true; }
};
