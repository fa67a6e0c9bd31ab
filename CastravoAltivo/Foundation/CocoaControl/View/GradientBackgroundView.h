#pragma once

#include "Foundation/CocoaControl/View/BackgroundView.h"

// A banner panel: the banner colour (`bannerGroundColor` when none is set) with a 10-point band
// along its origin edge, five 2-point strips each 2/255 darker than the theme's background.
class GradientBackgroundView : public BackgroundView {
    Q_OBJECT
public:
    using BackgroundView::BackgroundView;

    // The colour of band k (0 at the origin edge) from the theme's background colour.
    static QColor bandColor(const QColor& background, int band);

protected:
    void paintEvent(QPaintEvent* event) override;
};
