#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QImage>
#include <QSize>

#include <memory>

// Turns a decoded picture into an RGB32 image of a given size with libswscale, in one step
// (format, range, colour matrix and size together). Keeps its context between pictures of one
// shape. One thread at a time.
class LumivarPictureScaler {
public:
    // Null when `picture` is null or `size` empty.
    QImage scaled(const AVFrame* picture, const QSize& size);
    // An ARGB32 image as a BGRA picture for a filter graph; null when it cannot be made.
    static std::shared_ptr<const AVFrame> pictureOf(const QImage& image);

private:
    QuestrelFF::SwsContextPtr m_context;
};
