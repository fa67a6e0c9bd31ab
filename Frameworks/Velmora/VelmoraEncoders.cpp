#include "Velmora/VelmoraEncoders.h"

#include "Questrel/tagEncodeParamEx.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <cstdlib>

namespace VelmoraEncoders {

bool exists(const QString& encoderName)
{
    return !encoderName.isEmpty() && avcodec_find_encoder_by_name(encoderName.toLatin1().constData()) != nullptr;
}

QString firstAvailable(const QStringList& names)
{
    for (const QString& name : names) {
        if (exists(name)) {
            return name;
        }
    }
    return {};
}

void prepareVideo(AVCodecContext* encoder, const AVCodec* codec, const tagVideoEncParam& param,
                  const QString& pixelFormat, int threads, AVDictionary** /*options*/)
{
    const AVPixelFormat wanted =
        pixelFormat.isEmpty() ? AV_PIX_FMT_YUV420P : av_get_pix_fmt(pixelFormat.toLatin1().constData());
    encoder->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* format = codec->pix_fmts; format && *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == wanted) {
            encoder->pix_fmt = wanted;
        }
    }
    if (param.bitRate > 0) {
        encoder->bit_rate = param.bitRate;
    }
    if (threads > 0) {
        encoder->thread_count = threads;
    }
}

void prepareAudio(AVCodecContext* encoder, const AVCodec* codec, const tagAudioEncParam& param, int sourceRate,
                  int sourceChannels, AVDictionary** /*options*/)
{
    const int channels = param.channels > 0 ? param.channels : sourceChannels;
    av_channel_layout_default(&encoder->ch_layout, channels > 0 ? channels : 2);
    encoder->sample_rate = param.sampleRate > 0 ? param.sampleRate : (sourceRate > 0 ? sourceRate : 48000);
    if (codec->supported_samplerates) { // the nearest rate the encoder takes
        int best = codec->supported_samplerates[0];
        for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
            if (std::abs(*rate - encoder->sample_rate) < std::abs(best - encoder->sample_rate)) {
                best = *rate;
            }
        }
        encoder->sample_rate = best;
    }
    encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    encoder->time_base = {1, encoder->sample_rate};
    if (param.bitRate > 0) {
        encoder->bit_rate = param.bitRate;
    }
}

} // namespace VelmoraEncoders
