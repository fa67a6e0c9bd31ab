#pragma once

#include "MainModule/AppEntry/IModulePage.h"

// The Toolbox page as the main window uses it. It is made at window set-up without being shown,
// so that it hears tool switches from the start.
class IToolboxPage : public IModulePage {
public:
    // Sent when the page is shown.
    virtual void setup() {}
};
