#pragma once

#include "Foundation/CocoaControl/Control/CustomSliderBar.h"

// The preview's progress slider: a CustomSliderBar whose length starts at 1 (milliseconds).
class PlayerProgressView : public CustomSliderBar {
    Q_OBJECT
public:
    explicit PlayerProgressView(QWidget* parent = nullptr);
};
