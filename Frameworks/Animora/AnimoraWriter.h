#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// One picture handed in by pixels: 8-bit R, G, B, A in that byte order, rows `bytesPerLine` apart.
struct AnimoraRgbaFrame {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    QByteArray pixels; // at least bytesPerLine × height bytes
};

// Writes animated GIFs: every frame scaled to the first one's size, one palette made from all
// frames together and applied with error diffusion, each frame shown `delaySeconds` rounded to
// hundredths (the last one too), looping for ever. The file is written under a temporary name in
// the destination folder and renamed over `dstPath` only when it is whole, so a failure leaves no
// file and an older file at `dstPath` untouched. Any thread; each call stands alone.
class AnimoraWriter {
public:
    AnimoraWriter() = delete;

    // Frames read from picture files (anything libavcodec decodes). False with a sentence in
    // `error` when there is no frame, a frame cannot be read, or the file cannot be written.
    static bool writeFiles(const QStringList& framePaths, double delaySeconds, const QString& dstPath, QString* error);
    // Frames given as pixels; false with a sentence as above.
    static bool writeFrames(const std::vector<AnimoraRgbaFrame>& frames, double delaySeconds, const QString& dstPath,
                            QString* error);
};
