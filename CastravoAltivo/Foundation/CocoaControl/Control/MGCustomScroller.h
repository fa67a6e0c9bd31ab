#pragma once

#include "Foundation/CocoaControl/Control/ImageScroller.h"

// The image scroller of the finished-downloads page; its showRect does nothing.
class MGCustomScroller : public ImageScroller {
    Q_OBJECT
public:
    explicit MGCustomScroller(Qt::Orientation orientation, QWidget* parent = nullptr);
};
