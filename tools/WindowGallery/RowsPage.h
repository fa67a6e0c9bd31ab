#pragma once

#include <QString>

#include <memory>

class IM_MediaItem;

// Renders conversion rows in their states to `output`; false when the picture cannot be written.
bool renderRowsPage(const QString& output);
// A probed-looking 12:34 H.264 item with `audioTracks` audio tracks and one subtitle, set to MP4.
std::shared_ptr<IM_MediaItem> gallerySampleItem(const QString& name, int audioTracks);
