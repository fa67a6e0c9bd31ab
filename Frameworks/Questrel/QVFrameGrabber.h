#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// Decodes one picture of a source, shown upright and at its display aspect. Any thread; each
// call opens its own decoder. Never waits longer than a bounded time on a broken source.
namespace QVFrameGrabber {

// The picture at `seconds` (negative: 10 % of the length, at most 10 s), skipping black frames.
// `dvdTitle` > 0 reads that title of the disc at `path`. A source without video gives its cover
// picture. Null with a sentence in `error` when nothing can be decoded.
QImage grab(const QString& path, double seconds, int32_t dvdTitle = -1, QString* error = nullptr,
            const std::atomic<bool>* cancel = nullptr);

// Reads `length` bytes at `offset` into `buffer`; answers how many were read, 0 at the end, a
// negative number on an error. Called on the grabbing thread.
using RandomRead = std::function<int64_t(int64_t offset, uint8_t* buffer, int64_t length)>;

// As `grab`, for a source of `size` bytes read in place through `read` (a file on a phone).
QImage grabFromReader(RandomRead read, int64_t size, double seconds, QString* error = nullptr,
                      const std::atomic<bool>* cancel = nullptr);

// `image` scaled to fit `size`, centred on black.
QImage fitted(const QImage& image, const QSize& size);

} // namespace QVFrameGrabber
