#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// Reads the pictures of a stretch of a clip for a GIF in one pass: one seek to the start, then the
// first decoded frame at or after each start + k × step, up to the stretch's end and never past the
// clip's. Pictures are upright (display matrix and pixel aspect applied) and at most `maxWidth`
// wide, bounded on the upright size. Any thread; each call opens its own decoder.
class VideoGifFrameReader {
public:
    static constexpr int kMaxWidth = 500;

    struct ClipInfo {
        double length = 0.0; // seconds
        QSize uprightSize;   // display size, upright
    };
    // What the clip at `path` is; none when it cannot be opened or has no video.
    static std::optional<ClipInfo> probe(const QString& path);
    // The size pictures of a clip of upright `size` are given at.
    static QSize frameSize(const QSize& uprightSize, int maxWidth = kMaxWidth);

    // Calls `take` with each picture and its index k, in time order; false ends the reading early.
    // Answers how many pictures were given; -1 when the clip cannot be read at all.
    static int read(const QString& path, double start, double duration, double step,
                    const std::function<bool(int index, const QImage& picture)>& take);
};
