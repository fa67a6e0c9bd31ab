#pragma once

#include "Foundation/CocoaControl/View/BackgroundView.h"

// A background panel that swallows presses, releases, moves and drags, so nothing behind it
// (nor its parents) gets them.
class EventBlockBackgroundView : public BackgroundView {
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
