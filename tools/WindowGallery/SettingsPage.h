#pragma once

#include <QString>

// The encoder settings window for a built-in video format (Quality shown, the resolution box open
// at 645 points) and for a custom audio format, side by side, to `output`.
bool renderEncoderSettingsPage(const QString& output);
// The media information window for a file with a video, two audio and a subtitle stream.
bool renderMediaInformationPage(const QString& output);
