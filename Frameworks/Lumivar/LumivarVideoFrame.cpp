/*
 * Gives the sizes and full-size images of a frame's pictures, and turns a caller's AVFrame into a
 * shared one that frees itself.
 */
#include "Lumivar/LumivarVideoFrame.h"

#include "Lumivar/LumivarPictureScaler.h"

namespace {

QSize sizeOf(const AVFrame* picture)
{
    return picture ? QSize(picture->width, picture->height) : QSize();
}

} // namespace

QSize LumivarVideoFrame::outputSize() const
{
    return sizeOf(outputPicture.get());
}

QSize LumivarVideoFrame::originalSize() const
{
    return sizeOf(originalPicture.get());
}

QImage LumivarVideoFrame::output() const
{
    return LumivarPictureScaler().scaled(outputPicture.get(), outputSize());
}

QImage LumivarVideoFrame::original() const
{
    return LumivarPictureScaler().scaled(originalPicture.get(), originalSize());
}

std::shared_ptr<const AVFrame> LumivarVideoFrame::keep(AVFrame* picture)
{
    AVFrame* kept = av_frame_alloc();
    if (!kept) {
        return nullptr;
    }
    // Moves the buffer references without copying pixels; after the early return above, `picture`
    // still holds its own.
    av_frame_move_ref(kept, picture);
    return std::shared_ptr<const AVFrame>(kept, [](const AVFrame* frame) {
        // av_frame_free takes a non-const pointer and nulls it, hence the local copy.
        AVFrame* owned = const_cast<AVFrame*>(frame);
        av_frame_free(&owned);
    });
}
