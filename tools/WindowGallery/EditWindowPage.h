#pragma once

#include <QString>

// The edit window over a 10 s clip, once per tab.
bool renderEditWindowPage(const QString& output);
// The edit window on the Crop pane, the overlay dimming around a cropped rectangle, and the
// rectangle dragged.
bool renderEditCropPage(const QString& output);
