#include "Lumivar/LumivarPictureScaler.h"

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
    QImage out(size, QImage::Format_RGB32);
    uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(out.bytesPerLine()), 0, 0, 0};
    sws_scale(m_context.get(), picture->data, picture->linesize, 0, picture->height, dst, dstStride);
    return out;
}
