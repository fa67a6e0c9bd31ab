#pragma once

// Frames the capture stages make for themselves, and the frame copy they share.
//
// Every frame made here is two blocks from FFmpeg's allocator: the MEDIA_FRAME record and one pixel
// buffer, which starts at plane 0 (form 1) or at the pixel data (form 0). FreeMediaFrame releases
// both; MediaFramePtr owns a frame that way.

#include "ComSupport/ComTypes.h"
#include "ComSupport/MEDIA_FRAME.h"

#include <memory>

extern "C" {
#include <libavutil/pixfmt.h>
}

extern "C" {

// A YV12 video frame (kind 2, form 1, layout 2) whose Y stride is the width rounded up to a multiple
// of 16, chroma strides (stride + 1) / 2 and alpha stride = stride. One buffer of stride x height
// (twice that with `withAlpha`) + chroma stride x ((height + 1) / 2) x 2 + 512 bytes holds Y, then V
// (plane 2), then U (plane 1), then alpha. `fillBlack` fills Y 16, U and V 128, alpha 255. Stamps
// -1. Null for a size below 1 or above 65536, or when memory runs out.
COM_EXPORT MEDIA_FRAME* CreateIPPFrame(int width, int height, int withAlpha, int fillBlack);
}

// Releases a frame made here, with its buffer; null is ignored.
void FreeMediaFrame(MEDIA_FRAME* frame);

struct MediaFrameDeleter {
    void operator()(MEDIA_FRAME* frame) const { FreeMediaFrame(frame); }
};
using MediaFramePtr = std::unique_ptr<MEDIA_FRAME, MediaFrameDeleter>;

// A tightly packed YV12 frame (kind 2, form 1, layout 2): strides width, (width + 1) / 2,
// (width + 1) / 2 and width; chroma planes of (height + 1) / 2 rows. One buffer of
// 2 x (Y size + chroma plane size) + 512 bytes with alpha (Y size + 2 x chroma plane size + 512
// without) holds Y (16), V and U (128) and alpha (255), in this order: the layout the 4:2:0
// converters of Pictora and libfendra write. Stamps -1. Null for a size below 1 or above 65536.
MediaFramePtr CreateYV12Frame(int width, int height, bool withAlpha);

// A frame of `format` for a stage's output: form 1 gives planes (YV12 for YUV420P, else the format's
// own planes in one buffer), form 0 a 40-byte bitmap header (24 bits a pixel for BGR24, else 32) and
// the pixel data. Height positive. Null for an unusable size or format.
MediaFramePtr CreateNewFrame(AVPixelFormat format, int form, int width, int height);

// Copies the pixels of `source` into `destination` (both video frames of form 1); nothing when
// either is missing. With `withInformation` the destination also takes the stamps, the duration,
// the key-frame flag and the values at bytes 4 and 8. Plane 0, and plane 3 when both frames have
// one, cover the destination's height; planes 1 and 2 cover (height + 1) / 2 rows. A plane is one
// block when both strides are equal, else row by row. Rows and row lengths never exceed the
// source's, so a smaller source is never read beyond its planes.
void CopyVideoFrame(MEDIA_FRAME* destination, const MEDIA_FRAME* source, int withInformation);

// The width and height of a video frame of form 0 or 1 (a bitmap's height as a positive number).
struct FrameSize {
    int width = 0;
    int height = 0;
};
FrameSize VideoFrameSize(const MEDIA_FRAME& frame);
