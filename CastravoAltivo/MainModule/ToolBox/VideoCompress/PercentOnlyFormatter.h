#pragma once

#include "MainModule/ToolBox/VideoCompress/DecimalOnlyFormatter.h"

// Typing in a per-cent field limited to two decimal places: a text passes when the user's own
// locale reads it as a number (decimal places still counted after the first "."); shown like a
// decimal field. GUI thread.
class PercentOnlyFormatter : public DecimalOnlyFormatter {
public:
    explicit PercentOnlyFormatter(QObject* parent = nullptr) : DecimalOnlyFormatter(2, true, parent) {}
};
