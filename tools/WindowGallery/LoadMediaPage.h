#pragma once

#include <QString>

// Renders the media loader's windows to `output`: the progress sheet while loading, the repair
// sheet, the failure list, the commercial-disc notice and the disc-title preferences. False when
// the picture cannot be written.
bool renderLoadMediaPage(const QString& output);
