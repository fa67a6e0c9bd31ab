#pragma once

#include <QString>

// The edit window on its Watermark pane (a text and an image watermark) and on its Audio pane (a
// replacement MP3 loaded, the volume raised), over a 10 s clip.
bool renderEditWatermarkPage(const QString& output);
bool renderEditAudioPage(const QString& output);
// The edit window on its Crop pane, the overlay dimming around a cropped rectangle, and the
// rectangle dragged.
bool renderEditCropPage(const QString& output);
