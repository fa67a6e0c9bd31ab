#pragma once

// RAII for FFmpeg handles and small helpers for options, interrupts and error text, shared by the
// frameworks that call libav (target Castravo::FFmpegSupport, header only).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "ComSupport/CHandle.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cmath>
#include <memory>

namespace QuestrelFF {

// One deleter for the free functions that take T** and those that take T*.
template <class T, auto Free> using Deleter = CHandleRelease<Free>;

using FormatContext = std::unique_ptr<AVFormatContext, Deleter<AVFormatContext, avformat_close_input>>;
using CodecContext = std::unique_ptr<AVCodecContext, Deleter<AVCodecContext, avcodec_free_context>>;
using Frame = std::unique_ptr<AVFrame, Deleter<AVFrame, av_frame_free>>;
using Packet = std::unique_ptr<AVPacket, Deleter<AVPacket, av_packet_free>>;
using SwsContextPtr = std::unique_ptr<SwsContext, Deleter<SwsContext, sws_freeContext>>;
using SwrContextPtr = std::unique_ptr<SwrContext, Deleter<SwrContext, swr_free>>;

// A custom I/O context owns its buffer, which libavformat may have replaced: both go together.
inline void freeIOContext(AVIOContext** avio)
{
    if (*avio) {
        av_freep(&(*avio)->buffer);
    }
    avio_context_free(avio);
}
using IOContext = std::unique_ptr<AVIOContext, Deleter<AVIOContext, freeIOContext>>;

// An output context closes the I/O it opened, unless its format writes no file or the I/O is the
// caller's (AVFMT_FLAG_CUSTOM_IO, or pb cleared before), then frees itself.
inline void closeOutputContext(AVFormatContext* context)
{
    if (!context) {
        return;
    }
    if (context->pb && !(context->flags & AVFMT_FLAG_CUSTOM_IO) && !(context->oformat->flags & AVFMT_NOFILE)) {
        avio_closep(&context->pb);
    }
    avformat_free_context(context);
}
using OutputContext = std::unique_ptr<AVFormatContext, Deleter<AVFormatContext, closeOutputContext>>;

// Options handed to an opening call; what the call did not take is freed here.
struct Dictionary {
    AVDictionary* dict = nullptr;
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    ~Dictionary() { av_dict_free(&dict); }
    void set(const char* key, const char* value) { av_dict_set(&dict, key, value, 0); }
};

// Interrupts blocking demuxer calls at a deadline or when a cancel flag is raised, so no file
// can hang the caller.
struct InterruptState {
    int64_t deadlineUs = 0; // av_gettime_relative() time; 0 none
    const std::atomic<bool>* cancel = nullptr;

    static int callback(void* opaque)
    {
        const auto* state = static_cast<const InterruptState*>(opaque);
        if (state->cancel && state->cancel->load()) {
            return 1;
        }
        return state->deadlineUs > 0 && av_gettime_relative() > state->deadlineUs ? 1 : 0;
    }
};

// Clockwise degrees (0, 90, 180, 270) a stream's pictures turn to be shown upright, by its
// display matrix; 0 without one.
inline int32_t clockwiseRotation(const AVStream* stream)
{
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) {
        return 0;
    }
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (!std::isfinite(counterClockwise)) {
        return 0;
    }
    int32_t clockwise = int32_t(std::lround(-counterClockwise / 90.0)) * 90 % 360;
    return clockwise < 0 ? clockwise + 360 : clockwise;
}

inline QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Opens `path` with the interrupt state attached; null with a sentence in `error`.
inline FormatContext openInput(const QString& path, InterruptState* interrupt, Dictionary* options, QString* error)
{
    if (!QFileInfo(path).isFile()) { // a pipe or a device would block the open for good
        if (error) {
            *error = QStringLiteral("The path is not a regular file.");
        }
        return nullptr;
    }
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        if (error) {
            *error = QStringLiteral("There is not enough memory to open the file.");
        }
        return nullptr;
    }
    raw->interrupt_callback.callback = &InterruptState::callback;
    raw->interrupt_callback.opaque = interrupt;
    const QByteArray name = QFile::encodeName(path);
    const int result = avformat_open_input(&raw, name.constData(), nullptr, options ? &options->dict : nullptr);
    if (result < 0) { // avformat_open_input freed the context
        if (error) {
            *error = QStringLiteral("The file could not be opened as media (%1).").arg(errorText(result));
        }
        return nullptr;
    }
    return FormatContext(raw);
}

} // namespace QuestrelFF
