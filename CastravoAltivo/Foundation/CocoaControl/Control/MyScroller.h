#pragma once

#include "Foundation/CocoaControl/Control/ImageScroller.h"

// The image scroller of the camera import window's clip browser; it logs showRect.
class MyScroller : public ImageScroller {
    Q_OBJECT
public:
    explicit MyScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    void showRect(const QRectF& rect) const override;
};
