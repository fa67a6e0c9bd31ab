/*
 * Allocates, frees, measures and copies the video frames that capture stages pass around. The
 * creating functions check the size, take a zeroed record and one pixel buffer from FFmpeg's
 * allocator, and point the planes into that buffer. FreeMediaFrame relies on this: it releases the
 * buffer through its first pointer and then the record, so plane 0 or the pixel pointer must keep
 * the address it was given. CopyVideoFrame works on planes that already exist and allocates
 * nothing.
 */
#include "solvane/MediaFrames.h"

#include "ComSupport/CaptureCodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kMaxSide = 65536;
// Spare bytes after a picture, for readers that fetch a little beyond the last row.
constexpr std::size_t kPadding = 512;

bool usableSize(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
}

MEDIA_FRAME* newRecord()
{
    auto* frame = static_cast<MEDIA_FRAME*>(av_mallocz(sizeof(MEDIA_FRAME)));
    if (frame) {
        frame->mediaType = MEDIA_KIND_VIDEO;
        // Zero is a valid stamp, so an unstamped frame carries -1 instead.
        frame->pts = -1;
        frame->dts = -1;
    }
    return frame;
}

// A YV12 frame with Y rows `stride` bytes apart: Y, then V, then U, then alpha, in one buffer.
MEDIA_FRAME* newYV12(int width, int height, int stride, bool withAlpha, bool fillBlack)
{
    if (!usableSize(width, height)) {
        return nullptr;
    }
    // Rounding up keeps the last column of an odd width: a stride of 5 gives 3 chroma bytes a row.
    const int chromaStride = (stride + 1) / 2;
    // The multiplication is done in size_t because 65536 x 65536 does not fit in 32 bits.
    const std::size_t lumaBytes = std::size_t(stride) * std::size_t(height);
    const std::size_t chromaBytes = std::size_t(chromaStride) * std::size_t((height + 1) / 2);
    // For 5 x 3 at stride 5 with alpha, Y and alpha take 15 bytes each and the chroma planes 6
    // each, so the total is 42 + 512 = 554.
    const std::size_t total = lumaBytes * (withAlpha ? 2 : 1) + chromaBytes * 2 + kPadding;
    MEDIA_FRAME* frame = newRecord();
    auto* buffer = static_cast<uint8_t*>(av_mallocz(total));
    // Both allocations are tried before the check, so either may be null here; av_free accepts
    // null.
    if (!frame || !buffer) {
        av_free(frame);
        av_free(buffer);
        return nullptr;
    }
    frame->frameForm = FRAME_FORM_YUV;
    frame->yuv.layout = YUV_LAYOUT_YV12;
    frame->yuv.plane[0] = buffer;
    // V lies before U in memory while the plane indexes stay Y, U, V, so plane 2 gets the lower
    // address. In the 5 x 3 case V starts at 15, U at 21 and alpha at 27.
    frame->yuv.plane[2] = buffer + lumaBytes;
    frame->yuv.plane[1] = buffer + lumaBytes + chromaBytes;
    frame->yuv.plane[3] = withAlpha ? buffer + lumaBytes + 2 * chromaBytes : nullptr;
    frame->yuv.width = width;
    frame->yuv.height = height;
    frame->yuv.stride[0] = stride;
    frame->yuv.stride[1] = chromaStride;
    frame->yuv.stride[2] = chromaStride;
    frame->yuv.stride[3] = withAlpha ? stride : 0;
    if (fillBlack) {
        std::memset(buffer, 16, lumaBytes);
        // One fill covers V and U because they are adjacent. 128 is neutral chroma; zeroed chroma
        // would show as green.
        std::memset(buffer + lumaBytes, 128, chromaBytes * 2);
        if (withAlpha) {
            std::memset(frame->yuv.plane[3], 255, lumaBytes);
        }
    }
    return frame;
}

// Copies `rows` rows of one plane; one block when the strides are equal.
void copyPlane(uint8_t* destination, int destinationStride, const uint8_t* source, int sourceStride, int rows)
{
    // A plane that either side lacks has a null pointer or a zero stride and is skipped here,
    // which lets CopyVideoFrame pass all four planes unconditionally.
    if (!destination || !source || destinationStride <= 0 || sourceStride <= 0 || rows <= 0) {
        return;
    }
    if (destinationStride == sourceStride) {
        std::memcpy(destination, source, std::size_t(destinationStride) * std::size_t(rows));
        return;
    }
    // The shorter stride bounds the row, so neither the source nor the destination row is overrun.
    const std::size_t rowBytes = std::size_t(std::min(destinationStride, sourceStride));
    for (int row = 0; row < rows; ++row) {
        std::memcpy(destination + std::ptrdiff_t(row) * destinationStride, source + std::ptrdiff_t(row) * sourceStride,
                    rowBytes);
    }
}

} // namespace

extern "C" MEDIA_FRAME* CreateIPPFrame(int width, int height, int withAlpha, int fillBlack)
{
    if (!usableSize(width, height)) {
        return nullptr;
    }
    // Adding 15 and clearing the low four bits rounds up: 1918 becomes 1920, and 1920 stays 1920.
    return newYV12(width, height, (width + 15) & ~15, withAlpha != 0, fillBlack != 0);
}

void FreeMediaFrame(MEDIA_FRAME* frame)
{
    if (!frame) {
        return;
    }
    switch (frame->frameForm) {
    case FRAME_FORM_RGB:
        av_free(frame->rgb.pixels);
        break;
    case FRAME_FORM_YUV:
        // The other planes point into this same block and must not be freed separately.
        av_free(frame->yuv.plane[0]);
        break;
    case FRAME_FORM_ENCODED:
        av_free(frame->encoded.data);
        break;
    default:
        break;
    }
    av_free(frame);
}

MediaFramePtr CreateYV12Frame(int width, int height, bool withAlpha)
{
    return MediaFramePtr(newYV12(width, height, width, withAlpha, true));
}

MediaFramePtr CreateNewFrame(AVPixelFormat format, int form, int width, int height)
{
    if (!usableSize(width, height) || format == AV_PIX_FMT_NONE) {
        return nullptr;
    }
    if (form == int(FRAME_FORM_YUV) && format == AV_PIX_FMT_YUV420P) {
        // YUV420P takes this path because its frames need V before U, which FFmpeg's own plane
        // filling below would not give.
        return CreateYV12Frame(width, height, false);
    }
    // Alignment 1 means rows without padding; the call that sets the plane pointers must use the
    // same value, or the planes would not match this size.
    const int bytes = av_image_get_buffer_size(format, width, height, 1);
    if (bytes <= 0) {
        return nullptr;
    }
    MediaFramePtr frame(newRecord());
    auto* buffer = static_cast<uint8_t*>(av_mallocz(std::size_t(bytes) + kPadding));
    if (!frame || !buffer) {
        // The record is released by its MediaFramePtr, but the buffer is not attached to it yet
        // and has to be freed by hand.
        av_free(buffer);
        return nullptr;
    }
    if (form == int(FRAME_FORM_YUV)) {
        uint8_t* data[4] = {};
        int linesize[4] = {};
        av_image_fill_arrays(data, linesize, buffer, format, width, height, 1);
        frame->frameForm = FRAME_FORM_YUV;
        frame->yuv.layout = format == AV_PIX_FMT_NV12 ? uint32_t(YUV_LAYOUT_NV12) : 0u;
        for (int i = 0; i < 4; ++i) {
            frame->yuv.plane[i] = data[i];
            frame->yuv.stride[i] = linesize[i];
        }
        frame->yuv.width = width;
        frame->yuv.height = height;
        return frame;
    }
    frame->frameForm = FRAME_FORM_RGB;
    frame->rgb.header.biSize = sizeof(MEDIA_BITMAP_HEADER);
    frame->rgb.header.biWidth = width;
    frame->rgb.header.biHeight = height;
    frame->rgb.header.biPlanes = 1;
    frame->rgb.header.biBitCount = format == AV_PIX_FMT_BGR24 ? 24 : 32;
    frame->rgb.header.biSizeImage = uint32_t(bytes);
    frame->rgb.pixels = buffer;
    return frame;
}

void CopyVideoFrame(MEDIA_FRAME* destination, const MEDIA_FRAME* source, int withInformation)
{
    if (!destination || !source) {
        return;
    }
    if (withInformation) {
        destination->pts = source->pts;
        destination->dts = source->dts;
        destination->duration = source->duration;
        destination->encoded.keyFrame = source->encoded.keyFrame;
        destination->converted = source->converted;
        destination->frameForm = source->frameForm;
    }
    const MEDIA_FRAME_YUV& from = source->yuv;
    MEDIA_FRAME_YUV& to = destination->yuv;
    // A source that states no height is taken to be as tall as the destination.
    const int rows = from.height > 0 ? std::min(to.height, from.height) : to.height;
    // 5 luma rows need 3 chroma rows, the last one serving a single luma row.
    const int chromaRows = (rows + 1) / 2;
    copyPlane(to.plane[0], to.stride[0], from.plane[0], from.stride[0], rows);
    copyPlane(to.plane[1], to.stride[1], from.plane[1], from.stride[1], chromaRows);
    copyPlane(to.plane[2], to.stride[2], from.plane[2], from.stride[2], chromaRows);
    copyPlane(to.plane[3], to.stride[3], from.plane[3], from.stride[3], rows);
}

FrameSize VideoFrameSize(const MEDIA_FRAME& frame)
{
    if (frame.frameForm == FRAME_FORM_YUV) {
        return {frame.yuv.width, frame.yuv.height};
    }
    if (frame.frameForm == FRAME_FORM_RGB) {
        // A bitmap may store a negative height to mark top-down rows, hence the absolute value.
        return {frame.rgb.header.biWidth, std::abs(frame.rgb.header.biHeight)};
    }
    return {};
}
