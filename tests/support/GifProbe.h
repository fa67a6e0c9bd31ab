#pragma once

#include <QList>
#include <QString>

// What ffprobe decodes of an animated GIF: every frame's size and display time.
namespace GifProbe {

struct Frame {
    int width = 0;
    int height = 0;
    double seconds = 0.0; // how long the frame is shown
};
// The frames of `path` in order; empty when ffprobe cannot read it (the reason is printed).
QList<Frame> frames(const QString& path);
// The loop count the file asks for: 0 for ever, -1 when none is written or it cannot be read.
int loopCount(const QString& path);

} // namespace GifProbe
