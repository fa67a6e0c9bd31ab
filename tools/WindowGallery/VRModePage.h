#pragma once

#include <QString>

// The VR video-mode chooser as the player opens it (style 2): a 2D mode picked, a stereo mode with
// the rectilinear projection, the pointer over a picture, and the chooser without its projection
// box (style 1).
bool renderVRModePage(const QString& output);
