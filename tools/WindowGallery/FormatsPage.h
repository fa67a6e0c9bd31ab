#pragma once

#include <QString>

// Renders the format selector over a window in its three looks to `output`; false when the
// picture cannot be written.
bool renderFormatsPage(const QString& output);
