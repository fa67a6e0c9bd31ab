/*
 * Describes a caller's buffer in a MEDIA_FRAME: kind and form first, then the fields that belong
 * to that form. For YUV the layout picks a helper, which turns one contiguous buffer into plane
 * pointers and row strides. Only the pointer is stored, so the buffer has to outlive every use of
 * the frame.
 */
#include "kestrix/MFFiller.h"

#include "ComSupport/CaptureCodes.h"

namespace MFFiller {

namespace {

void clearPlanes(MEDIA_FRAME* frame)
{
    for (int i = 0; i < 4; ++i) {
        frame->yuv.plane[i] = nullptr;
        frame->yuv.stride[i] = 0;
    }
}

void MFFillYUV444Data(MEDIA_FRAME* frame, uint8_t* data, int width, int /*height*/)
{
    // Packed layouts use plane 0 alone; without the reset a reused frame would keep plane pointers
    // from its previous picture.
    clearPlanes(frame);
    frame->yuv.plane[0] = data;
    // Three bytes per pixel in one plane: a width of 640 gives a stride of 1920.
    frame->yuv.stride[0] = 3 * width;
}

void MFFillYUY2Data(MEDIA_FRAME* frame, uint8_t* data, int width, int /*height*/)
{
    clearPlanes(frame);
    frame->yuv.plane[0] = data;
    frame->yuv.stride[0] = 2 * width;
}

void MFFillUYVYData(MEDIA_FRAME* frame, uint8_t* data, int width, int height)
{
    // UYVY also takes two bytes per pixel and differs only in byte order, which frame->yuv.layout
    // records.
    MFFillYUY2Data(frame, data, width, height);
}

void MFFillYV12Data(MEDIA_FRAME* frame, uint8_t* data, int width, int height)
{
    // Widened before multiplying so that large pictures do not overflow int. At 640 x 480 the luma
    // plane takes 307200 bytes, plane 1 starts there and plane 2 starts 76800 bytes later, at
    // 384000. The quarter-size chroma planes assume even dimensions.
    const int64_t lumaSize = int64_t(width) * height;
    frame->yuv.plane[0] = data;
    frame->yuv.plane[1] = data + lumaSize;
    frame->yuv.plane[2] = frame->yuv.plane[1] + lumaSize / 4;
    frame->yuv.plane[3] = nullptr;
    frame->yuv.stride[0] = width;
    frame->yuv.stride[1] = width / 2;
    frame->yuv.stride[2] = width / 2;
    frame->yuv.stride[3] = 0;
}

} // namespace

void MFFillYUVData(MEDIA_FRAME* frame, YUV_IMAGE_FORMAT layout, uint8_t* data, int width, int height)
{
    frame->mediaType = MEDIA_KIND_VIDEO;
    frame->frameForm = FRAME_FORM_YUV;
    frame->yuv.layout = layout;
    frame->yuv.width = width;
    frame->yuv.height = height;
    switch (layout) {
    case YUV_IMAGE_FORMAT_YUV444:
        MFFillYUV444Data(frame, data, width, height);
        break;
    case YUV_IMAGE_FORMAT_YUY2:
        MFFillYUY2Data(frame, data, width, height);
        break;
    case YUV_IMAGE_FORMAT_UYVY:
        MFFillUYVYData(frame, data, width, height);
        break;
    case YUV_IMAGE_FORMAT_YV12:
        MFFillYV12Data(frame, data, width, height);
        break;
    }
}

void MFFillRGBData(MEDIA_FRAME* frame, uint8_t* data, int width, int height, int bits)
{
    frame->mediaType = MEDIA_KIND_VIDEO;
    frame->frameForm = FRAME_FORM_RGB;
    MEDIA_BITMAP_HEADER& header = frame->rgb.header;
    // Zeroes the fields not assigned below, which a reused frame could otherwise carry over.
    header = MEDIA_BITMAP_HEADER{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bits);
    header.biCompression = 0;
    // Multiplied in 64 bits before dividing: 1920 x 1080 at 24 bits gives 6220800 bytes.
    header.biSizeImage = uint32_t(int64_t(width) * height * bits / 8);
    frame->rgb.pixels = data;
}

void MFFillEncodedData(MEDIA_FRAME* frame, IMAGE_FORMAT format, uint8_t* data, int size)
{
    frame->mediaType = MEDIA_KIND_VIDEO;
    frame->frameForm = format;
    frame->encoded.data = data;
    frame->encoded.size = size;
    frame->encoded.bufferSize = size;
}

} // namespace MFFiller
