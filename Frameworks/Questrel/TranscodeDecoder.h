#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QString>

// Decoding a source's streams: a decoder for one stream, and a still picture read whole.
// Worker thread; no state of its own.
namespace TranscodeDecoder {

// A decoder for `stream` with `codec`, on as many threads as the machine has; null with a
// sentence in `error`.
QuestrelFF::CodecContext open(const AVCodec* codec, const AVStream* stream, QString* error);

// The first picture of the image (or video) at `path`; null when it cannot be read.
QuestrelFF::Frame decodePicture(const QString& path);

} // namespace TranscodeDecoder
