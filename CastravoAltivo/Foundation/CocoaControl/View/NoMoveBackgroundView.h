#pragma once

#include "Foundation/CocoaControl/View/BackgroundView.h"

// A background panel on which a press never drags the window.
class NoMoveBackgroundView : public BackgroundView {
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;
    bool mouseDownCanMoveWindow() const override { return false; }
};
