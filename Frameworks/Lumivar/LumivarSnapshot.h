#pragma once

#include <QImage>
#include <QString>

// Writing a shown picture to a file. Any thread.
namespace LumivarSnapshot {

// Writes `image` to `path` as a JPEG file: under a fresh random name beside it, then renamed into
// place, so no half-written file is ever seen and nothing planted at a name is written through.
// Creates no folder. False with a sentence in `error` (also logged) on any failure.
bool writeJpeg(const QImage& image, const QString& path, QString* error = nullptr);

} // namespace LumivarSnapshot
