#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QImage>
#include <QSize>

// Turns a decoded picture into an RGB32 image of a given size with libswscale, in one step
// (format, range, colour matrix and size together). Keeps its context between pictures of one
// shape. One thread at a time.
class LumivarPictureScaler {
public:
    // Null when `picture` is null or `size` empty.
    QImage scaled(const AVFrame* picture, const QSize& size);

private:
    QuestrelFF::SwsContextPtr m_context;
};
