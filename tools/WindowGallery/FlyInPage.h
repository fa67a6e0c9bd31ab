#pragma once

#include <QString>

// Renders the fly-in animation window to `output`: two thumbnails at 0.15 s (the rounded pictures
// shrinking away), 0.45 s (the round badges growing back) and 0.85 s (the badges in flight towards
// the target at the upper right), over a dark ground with the start and target rectangles drawn
// in outline. False when the picture cannot be written.
bool renderFlyInPage(const QString& output);
