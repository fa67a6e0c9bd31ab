#pragma once

#include "Foundation/CocoaControl/View/FlipBackgroundView.h"

// The scrolled document of the media information window: the general block at the top and the
// stream panels below it, laid out top-down.
class MediaInfomationView : public FlipBackgroundView {
    Q_OBJECT
public:
    using FlipBackgroundView::FlipBackgroundView;
};
