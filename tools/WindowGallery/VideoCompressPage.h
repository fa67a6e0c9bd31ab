#pragma once

#include <QString>

// The video compressor with a video loaded, while it converts and when it is done, and the
// conversion list's output size dialog, to `output`.
bool renderVideoCompressPage(const QString& output);
