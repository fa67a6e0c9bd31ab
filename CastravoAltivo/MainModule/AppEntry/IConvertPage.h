#pragma once

#include "MainModule/AppEntry/IModulePage.h"

// The Convert page as the main window uses it.
class IConvertPage : public IModulePage {
public:
    // Sends the conversion count of this run as a usage event (when the main window closes).
    virtual void dataCollectConvertCount() {}
};
