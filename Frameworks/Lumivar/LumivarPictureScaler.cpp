#include "Lumivar/LumivarPictureScaler.h"

#include <cstring>

namespace {

constexpr int kSpareRows = 2;

} // namespace

QImage LumivarPictureScaler::scaled(const AVFrame* picture, const QSize& size)
{
    if (!picture || size.isEmpty() || picture->width <= 0 || picture->height <= 0) {
        return {};
    }
    m_context.reset(sws_getCachedContext(m_context.release(), picture->width, picture->height,
                                         AVPixelFormat(picture->format), size.width(), size.height(), AV_PIX_FMT_BGRA,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_context) {
        return {};
    }
    // The source's own matrix and range; full range out.
    const int space = picture->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int fullIn = picture->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(m_context.get(), sws_getCoefficients(space), fullIn, sws_getCoefficients(SWS_CS_DEFAULT),
                             1, 0, 1 << 16, 1 << 16);
    // libswscale's vector code writes whole blocks past a line whose width is not a multiple of
    // its block: into the next line, and past the end of the last. Rows to spare take that.
    const bool aligned = size.width() % 16 == 0;
    QImage out(size.width(), size.height() + (aligned ? 0 : kSpareRows), QImage::Format_RGB32);
    uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(out.bytesPerLine()), 0, 0, 0};
    sws_scale(m_context.get(), picture->data, picture->linesize, 0, picture->height, dst, dstStride);
    return aligned ? out : out.copy(0, 0, size.width(), size.height());
}

std::shared_ptr<const AVFrame> LumivarPictureScaler::pictureOf(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QuestrelFF::Frame frame(av_frame_alloc());
    if (argb.isNull() || !frame) {
        return nullptr;
    }
    frame->width = argb.width();
    frame->height = argb.height();
    frame->format = AV_PIX_FMT_BGRA; // ARGB32 words, least significant byte first
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    for (int y = 0; y < argb.height(); ++y) {
        std::memcpy(frame->data[0] + y * frame->linesize[0], argb.constScanLine(y), size_t(argb.width()) * 4);
    }
    return std::shared_ptr<const AVFrame>(frame.release(), [](const AVFrame* owned) {
        AVFrame* picture = const_cast<AVFrame*>(owned);
        av_frame_free(&picture);
    });
}
