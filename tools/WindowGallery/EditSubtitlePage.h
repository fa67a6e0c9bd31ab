#pragma once

#include <QString>

// The edit window on the Subtitle tab over a clip with two subtitle tracks, the second chosen and
// the track window open under the choice button.
bool renderEditSubtitlePage(const QString& output);
