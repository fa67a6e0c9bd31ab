#pragma once

#include "Foundation/CocoaControl/View/CustomBox.h"

// A box filled with one banner colour: its background colour, `bannerGroundColor` when none.
class GradientBackgroundBox : public CustomBox {
    Q_OBJECT
public:
    using CustomBox::CustomBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
