#pragma once

#include <QString>

// Renders the camcorder import's clip player to `output`: a frame of a clip with the transport bar
// and close button over it, playing at 00:00:12 of 00:01:15, and the seek slider alone. False when
// the picture cannot be written.
bool renderCamcorderPage(const QString& output);

// Renders the clip browser with two days of a camera's thumbnails (one box cleared, the play
// button of one clip shown), beside the same window while a clip plays in it. False when the
// picture cannot be written.
bool renderClipBrowserPage(const QString& output);
