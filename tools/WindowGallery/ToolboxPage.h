#pragma once

#include <QString>

// The Toolbox page with the remote switch off and on, with a hovered and a pressed tile, to
// `output`.
bool renderToolboxPage(const QString& output);
// The VR converter idle with a file chosen, converting, and done, to `output`.
bool renderVRConverterPage(const QString& output);
