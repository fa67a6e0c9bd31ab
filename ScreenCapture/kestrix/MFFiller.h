#pragma once

// Fills a MEDIA_FRAME record around a picture or sample the caller keeps; nothing is copied.

#include "ComSupport/MEDIA_FRAME.h"

#include <cstdint>

enum YUV_IMAGE_FORMAT : uint32_t {
    YUV_IMAGE_FORMAT_YUV444 = 0,
    YUV_IMAGE_FORMAT_YUY2 = 1,
    YUV_IMAGE_FORMAT_YV12 = 2, // planes Y, U, V
    YUV_IMAGE_FORMAT_UYVY = 12,
};

enum IMAGE_FORMAT : uint32_t {
    IMAGE_FORMAT_H264 = 3,
    IMAGE_FORMAT_MJPEG = 4,
};

namespace MFFiller {

// Kind 2, form 1, the layout, width and height, then the planes and strides of the layout; any
// other layout fills nothing more.
void MFFillYUVData(MEDIA_FRAME* frame, YUV_IMAGE_FORMAT layout, uint8_t* data, int width, int height);
// Kind 2, form 0: the bitmap header (size 40, planes 1, compression 0, image size
// width x height x bits / 8) and the pixel data.
void MFFillRGBData(MEDIA_FRAME* frame, uint8_t* data, int width, int height, int bits);
// Kind 2, form `format`: the data and both size fields.
void MFFillEncodedData(MEDIA_FRAME* frame, IMAGE_FORMAT format, uint8_t* data, int size);

} // namespace MFFiller
