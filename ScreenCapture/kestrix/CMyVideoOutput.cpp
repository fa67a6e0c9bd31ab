/*
 * Keeps the newest camera sample and copies it on request into a caller's buffer, either raw or
 * converted to a wanted layout and size. captureOutput swaps the sample in under m_lock and then
 * signals frmCond; the copy functions take m_lock too and return the sample's pts, or 0 when there
 * is no new frame or the copy fails. A frame counts as new while its pts differs from previousPts,
 * which currentPts and both copy functions share. Conversion goes through libswscale, unless the
 * sample already has the wanted form.
 */
#include "kestrix/CMyVideoOutput.h"

#include "ComSupport/CaptureCodes.h"
#include "kestrix/VEC_SUBTYPE.h"

#include <cstring>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

// How a camera subtype is laid out in memory. 'YV12' stores V before U. The RGB subtypes are
// read as the capture engine's colour converter reads the same FourCCs.
struct SubtypeLayout {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    bool vBeforeU = false;
};

SubtypeLayout layoutOfSubtype(uint32_t value)
{
    switch (value) {
    case MakeFourCC("YV12"):
        return {AV_PIX_FMT_YUV420P, true};
    case MakeFourCC("j420"):
        return {AV_PIX_FMT_YUVJ420P, false};
    case MakeFourCC("myuv"):
    case MakeFourCC("y420"):
        return {AV_PIX_FMT_YUV420P, false};
    case MakeFourCC("YUY2"):
    case MakeFourCC("yuvs"):
        return {AV_PIX_FMT_YUYV422, false};
    case MakeFourCC("UYVY"):
    case MakeFourCC("yuv2"):
    case MakeFourCC("2vuy"):
    case MakeFourCC("svuy"):
    case MakeFourCC("1bmd"):
        return {AV_PIX_FMT_UYVY422, false};
    case MakeFourCC("RGBA"):
        return {AV_PIX_FMT_ARGB, false};
    case MakeFourCC("ARGB"):
        return {AV_PIX_FMT_BGRA, false};
    case MakeFourCC("RGB "):
        return {AV_PIX_FMT_BGR24, false};
    default:
        return {};
    }
}

// The layout a stream hands out for a format code. Code 0 always comes out as Y, U, V planes, as
// MFFiller's YV12 layout reads them.
AVPixelFormat formatOfCode(int code)
{
    switch (code) {
    case 0:
        return AV_PIX_FMT_YUV420P;
    default:
        // Other codes reuse the layout of the subtype they map to; a subtype not in the table
        // gives AV_PIX_FMT_NONE, which convert refuses.
        return layoutOfSubtype(CameraSubtype::ValueOfCode(code)).format;
    }
}

int packedBytesPerPixel(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUYV422:
    case AV_PIX_FMT_UYVY422:
        return 2;
    case AV_PIX_FMT_BGR24:
        return 3;
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_BGRA:
        return 4;
    default:
        // Planar and unknown layouts give 0, which the plane functions below use to refuse a
        // format they cannot lay out.
        return 0;
    }
}

bool planar(AVPixelFormat format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// Plane pointers and strides of an image in one block; false when the block is too small.
struct Planes {
    // Packed layouts fill entry 0 only; the others stay null and 0.
    const uint8_t* data[4] = {};
    int stride[4] = {};
};

bool sourcePlanes(const kestrix::CameraSample& sample, const SubtypeLayout& layout, Planes* planes)
{
    const int64_t height = sample.height;
    if (planar(layout.format)) {
        // A bytesPerRow of 0 is read as rows without padding. A 640x480 sample then has a stride
        // of 640, 307200 bytes of luma and two chroma planes of 320 * 240 = 76800 bytes, so it
        // must hold 460800. An odd height rounds up: 5 luma rows go with 3 chroma rows.
        const int64_t stride = sample.bytesPerRow ? int64_t(sample.bytesPerRow) : sample.width;
        const int64_t chromaStride = stride / 2;
        const int64_t lumaSize = stride * height;
        const int64_t chromaSize = chromaStride * ((height + 1) / 2);
        if (stride < sample.width || int64_t(sample.data.size()) < lumaSize + 2 * chromaSize) {
            return false;
        }
        const uint8_t* base = sample.data.data();
        planes->data[0] = base;
        planes->data[1] = base + lumaSize;
        planes->data[2] = base + lumaSize + chromaSize;
        if (layout.vBeforeU) {
            // The scaler expects U at index 1 and V at index 2, so for V-first data the pointers
            // trade places; no bytes move.
            std::swap(planes->data[1], planes->data[2]);
        }
        planes->stride[0] = int(stride);
        planes->stride[1] = planes->stride[2] = int(chromaStride);
        return true;
    }
    const int bytes = packedBytesPerPixel(layout.format);
    // For a 2-byte layout at 640x480 without padding the stride is 1280 and the sample must hold
    // 614400 bytes.
    const int64_t stride = sample.bytesPerRow ? int64_t(sample.bytesPerRow) : int64_t(sample.width) * bytes;
    if (bytes == 0 || stride < int64_t(sample.width) * bytes || int64_t(sample.data.size()) < stride * height) {
        return false;
    }
    planes->data[0] = sample.data.data();
    planes->stride[0] = int(stride);
    return true;
}

// The stream's buffer layout for a code, as MFFiller describes it; false when `size` cannot hold it.
bool destinationPlanes(uint8_t* buffer, int width, int height, AVPixelFormat format, unsigned size, uint8_t* data[4],
                       int stride[4])
{
    const int64_t lumaSize = int64_t(width) * height;
    if (planar(format)) {
        // Chroma rows of width / 2 bytes: an odd size would overlap them.
        if (width % 2 || height % 2 || int64_t(size) < lumaSize * 3 / 2) {
            return false;
        }
        // At 640x480, U starts at byte 307200 and V at 384000, and V ends at 460800, which is the
        // lumaSize * 3 / 2 checked above.
        data[0] = buffer;
        data[1] = buffer + lumaSize;
        data[2] = data[1] + lumaSize / 4;
        stride[0] = width;
        stride[1] = stride[2] = width / 2;
        return true;
    }
    const int bytes = packedBytesPerPixel(format);
    if (bytes == 0 || int64_t(size) < lumaSize * bytes) {
        return false;
    }
    data[0] = buffer;
    stride[0] = width * bytes;
    return true;
}

} // namespace

CMyVideoOutput::CMyVideoOutput(SimpleSync::CSimpleMutex* mutex, SimpleSync::CSimpleCond* cond)
    : frmMutex(mutex), frmCond(cond)
{
}

CMyVideoOutput::~CMyVideoOutput() = default;

CMyVideoOutput::Dimensions CMyVideoOutput::getVideoDimensions(const kestrix::CameraSample& sample)
{
    return {sample.width, sample.height};
}

void CMyVideoOutput::captureOutput(std::shared_ptr<const kestrix::CameraSample> sample)
{
    if (!sample) {
        return;
    }
    {
        // The image, its pts and its row size change together, so a reader cannot pair one frame's
        // pts with another's pixels.
        std::lock_guard guard(m_lock);
        m_videoDimensions = getVideoDimensions(*sample);
        videoDimensionsReady = true;
        m_bytesPerRow = sample->bytesPerRow;
        m_currentPts = sample->ptsValue;
        m_timeScale = sample->timeScale;
        // The older frame goes when the last holder lets it go, outside this lock's caller.
        std::swap(currentImageBuffer, sample);
    }
    // After the swap this holds the previous frame; letting go of it here keeps a possible release
    // of a large block out of m_lock.
    sample.reset();
    // Taken only after m_lock is released, so a consumer that holds this mutex can call the copy
    // functions without a deadlock. Signalling under it also means that a consumer which checks
    // and waits under the same mutex cannot miss a frame between the two steps.
    frmMutex->Lock();
    frmCond->Signal();
    frmMutex->Unlock();
}

int64_t CMyVideoOutput::currentPts()
{
    std::lock_guard guard(m_lock);
    if (!currentImageBuffer || m_currentPts == previousPts) {
        return 0;
    }
    // Asking for the pts uses the frame up: a copy call after it returns 0 until a sample with
    // another pts arrives.
    previousPts = m_currentPts;
    return m_currentPts;
}

int64_t CMyVideoOutput::copyCurrentFrameToBufferInBufferSize(uint8_t* buffer, int width, int height, int code,
                                                             unsigned size)
{
    std::lock_guard guard(m_lock);
    if (!currentImageBuffer || m_currentPts == previousPts) {
        return 0;
    }
    const std::shared_ptr<const kestrix::CameraSample> frame = currentImageBuffer;
    // Set before the copy is tried, so a frame that cannot be converted is dropped and not tried
    // again on the next call.
    previousPts = m_currentPts;
    const int64_t pts = m_currentPts;

    const SubtypeLayout source = layoutOfSubtype(frame->subtype);
    const AVPixelFormat wanted = formatOfCode(code);
    // One memcpy works only on rows without padding. For a 2-byte layout 640 pixels wide, a
    // bytesPerRow of 1280 or 0 passes, while 1344 sends the frame to convert. Planar rows are
    // compared with the width alone, as the luma plane has one byte per pixel.
    const bool tight = planar(source.format) ? frame->bytesPerRow == 0 || frame->bytesPerRow == uint64_t(width)
                                             : frame->bytesPerRow == 0 ||
                                                   frame->bytesPerRow == uint64_t(width) * packedBytesPerPixel(wanted);
    // A V-first sample goes to convert even at the same size, because code 0 hands out U first.
    // The sample must also hold `size` bytes, since that many are read from it.
    if (frame->width == width && frame->height == height && CameraSubtype::CodeOf(frame->subtype) == code &&
        source.format == wanted && !source.vBeforeU && tight && frame->data.size() >= size) {
        std::memcpy(buffer, frame->data.data(), size);
        return pts;
    }
    return convert(*frame, buffer, width, height, code, size) ? pts : 0;
}

bool CMyVideoOutput::convert(const kestrix::CameraSample& sample, uint8_t* buffer, int width, int height, int code,
                             unsigned size)
{
    const SubtypeLayout source = layoutOfSubtype(sample.subtype);
    const AVPixelFormat wanted = formatOfCode(code);
    Planes input;
    uint8_t* output[4] = {};
    int outputStride[4] = {};
    // The order matters: both sizes are known to be at least 1 before the plane functions compute
    // strides and offsets from them.
    if (source.format == AV_PIX_FMT_NONE || wanted == AV_PIX_FMT_NONE || sample.width < 1 || sample.height < 1 ||
        width < 1 || height < 1 || !sourcePlanes(sample, source, &input) ||
        !destinationPlanes(buffer, width, height, wanted, size, output, outputStride)) {
        return false;
    }
    // sws_getCachedContext returns the old context when the sizes and formats are unchanged, else
    // frees it and makes a new one. Ownership is therefore released first, or the old context
    // could be freed twice.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), sample.width, sample.height, source.format, width, height,
                                        wanted, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler) {
        return false;
    }
    // sws_scale returns the number of rows written, so 0 or a negative error code counts as
    // failure.
    return sws_scale(m_scaler.get(), input.data, input.stride, 0, sample.height, output, outputStride) > 0;
}

int64_t CMyVideoOutput::copyCurrentFrameToBufferOutBufferSize(uint8_t* buffer, int /*width*/, int /*height*/,
                                                              int /*code*/, unsigned* size)
{
    std::lock_guard guard(m_lock);
    if (!currentImageBuffer || m_currentPts == previousPts) {
        return 0;
    }
    // On entry *size is the buffer's capacity; on return it is the sample's byte count, also when
    // the buffer was too small. Without a new frame it is left alone.
    const unsigned capacity = *size;
    const size_t bytes = currentImageBuffer->data.size();
    *size = unsigned(bytes);
    if (bytes > capacity || bytes == 0) {
        return 0;
    }
    // Reached only when the bytes fit. After a buffer that was too small the frame still counts as
    // new, so the caller can come back with a larger one.
    previousPts = m_currentPts;
    std::memcpy(buffer, currentImageBuffer->data.data(), bytes);
    return m_currentPts;
}

CMyVideoOutput::Dimensions CMyVideoOutput::videoDimensions()
{
    std::lock_guard guard(m_lock);
    return m_videoDimensions;
}

void CMyVideoOutput::setVideoDimensions(Dimensions dimensions)
{
    std::lock_guard guard(m_lock);
    // Holds only until the next sample, whose own size replaces it in captureOutput.
    m_videoDimensions = dimensions;
}

uint64_t CMyVideoOutput::bytesPerRow()
{
    std::lock_guard guard(m_lock);
    return m_bytesPerRow;
}

int64_t CMyVideoOutput::timeScale()
{
    std::lock_guard guard(m_lock);
    return m_timeScale;
}
