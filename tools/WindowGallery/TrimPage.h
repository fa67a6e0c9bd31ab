#pragma once

#include <QString>

// The trim window over a 10 s clip: tiles, a focused clip, the playhead and the time fields; the
// same zoomed in; and the dual preview in edit mode.
bool renderTrimPage(const QString& output);
