#pragma once

#include "Questrel/QVFrameGrabber.h"

#include <QSize>
#include <QString>

// Thumbnails of videos on a phone: one frame decoded while the file is read in place (no copy of
// the whole file), saved as JPEG. Blocking; any thread.
namespace DeviceThumbnail {

struct Source {
    QVFrameGrabber::RandomRead read;
    int64_t size = 0;
};

// A file on an Android phone, read in ranged blocks through `adb exec-out dd`.
Source adbReader(const QString& serial, const QString& devicePath);

// Decodes a frame of `source`, fits it into `size` and writes it to `localPath` as JPEG
// (replaced whole). False leaves no file behind.
bool write(const Source& source, const QString& localPath, QSize size);

} // namespace DeviceThumbnail
