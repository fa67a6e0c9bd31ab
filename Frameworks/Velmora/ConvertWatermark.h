#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class IM_MediaItem;

// The picture of an item's watermark, laid over its output picture by the conversion and by the
// preview alike. Any thread (a QGuiApplication must exist for text).
namespace ConvertWatermark {

// The watermark drawn for an output of `output` pixels: an ARGB32 image (opacity in its alpha) to
// lay at `at`. Null with `error` empty when the watermark has nothing to show (logged), null with
// a sentence in `error` when its picture cannot be read.
QImage render(const IM_MediaItem& item, QSize output, QPoint* at, QString* error);

} // namespace ConvertWatermark
