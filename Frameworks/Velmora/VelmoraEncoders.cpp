#include "Velmora/VelmoraEncoders.h"

#include "Questrel/QVFourCC.h"
#include "Questrel/tagEncodeParamEx.h"
#include "Velmora/ConvertThreadSplit.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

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

namespace {

bool named(const AVCodec* codec, const char* name)
{
    return std::strcmp(codec->name, name) == 0;
}

bool namedAny(const AVCodec* codec, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return named(codec, name); });
}

void setOption(AVDictionary** options, const char* key, const char* value)
{
    if (options) {
        av_dict_set(options, key, value, 0);
    }
}

void setOption(AVDictionary** options, const char* key, int64_t value)
{
    if (options) {
        av_dict_set_int(options, key, value, 0);
    }
}

template <typename T> T nearestOf(std::initializer_list<T> values, T wanted)
{
    return *std::min_element(values.begin(), values.end(), [&](T a, T b) {
        return std::llabs(int64_t(a) - wanted) < std::llabs(int64_t(b) - wanted);
    });
}

bool takesPixelFormat(const AVCodec* codec, AVPixelFormat format)
{
    if (format == AV_PIX_FMT_NONE) {
        return false;
    }
    if (!codec->pix_fmts) {
        return true;
    }
    for (const AVPixelFormat* listed = codec->pix_fmts; *listed != AV_PIX_FMT_NONE; ++listed) {
        if (*listed == format) {
            return true;
        }
    }
    return false;
}

// The caller's format when the encoder takes it, else the encoder's own best: `preferred` when the
// encoder lists it, yuv420p for the 8-bit 4:2:0 codecs, else the first one listed.
void choosePixelFormat(AVCodecContext* encoder, const AVCodec* codec, const QString& pixelFormat,
                       AVPixelFormat preferred = AV_PIX_FMT_NONE)
{
    const AVPixelFormat wanted =
        pixelFormat.isEmpty() ? AV_PIX_FMT_NONE : av_get_pix_fmt(pixelFormat.toLatin1().constData());
    if (takesPixelFormat(codec, wanted)) {
        encoder->pix_fmt = wanted;
    } else if (takesPixelFormat(codec, preferred)) {
        encoder->pix_fmt = preferred;
    } else if (takesPixelFormat(codec, AV_PIX_FMT_YUV420P)) {
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    } else {
        encoder->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    }
}

// Quality-based rate control for the codecs of the MPEG family: q is the quantiser (2 best, 31 worst).
void useQuantiser(AVCodecContext* encoder, int q)
{
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = q * FF_QP2LAMBDA;
}

// A rough rate for codecs whose quality mode still needs a ceiling: 0.1 bit per pixel and frame.
int64_t estimatedBitRate(const AVCodecContext* encoder)
{
    const double fps = encoder->framerate.num > 0 && encoder->framerate.den > 0 ? av_q2d(encoder->framerate) : 25.0;
    return std::max<int64_t>(200000, int64_t(double(encoder->width) * encoder->height * fps * 0.1));
}

const char* h264ProfileName(int32_t profile)
{
    switch (profile) {
    case 66:
        return "baseline";
    case 77:
        return "main";
    case 100:
        return "high";
    default:
        return nullptr;
    }
}

void setUpX264(AVCodecContext* encoder, const tagVideoEncParam& param, AVDictionary** options)
{
    setOption(options, "preset", "medium");
    if (param.bitRate > 0) {
        // Average rate with a bounded buffer, so players of devices keep up.
        // A size the compressor aims at: the rate is held to the average, so the file ends up near it.
        const int64_t peak = param.compressionTarget == 1 ? param.bitRate : int64_t(param.bitRate) * 3 / 2;
        encoder->bit_rate = param.bitRate;
        encoder->rc_max_rate = peak;
        encoder->rc_buffer_size =
            int(std::min<int64_t>(param.compressionTarget == 1 ? peak : int64_t(param.bitRate) * 2, INT32_MAX));
    } else {
        setOption(options, "crf", "23");
    }
    // The record's profiles are all 8-bit 4:2:0 ones; other pictures keep x264's own choice.
    const bool yuv420 = encoder->pix_fmt == AV_PIX_FMT_YUV420P || encoder->pix_fmt == AV_PIX_FMT_YUVJ420P ||
                        encoder->pix_fmt == AV_PIX_FMT_NV12;
    if (const char* profile = h264ProfileName(param.h264.profile); profile && yuv420) {
        setOption(options, "profile", profile);
    }
    if (param.h264.level > 0) {
        encoder->level = param.h264.level;
    }
}

void setUpX265(AVCodecContext* encoder, const tagVideoEncParam& param, AVDictionary** options)
{
    setOption(options, "preset", "medium");
    if (param.bitRate > 0) {
        encoder->bit_rate = param.bitRate;
        if (param.compressionTarget == 1) { // held to the average, as for H.264
            const int kbps = std::max(1, param.bitRate / 1000);
            setOption(options, "x265-params",
                      QStringLiteral("log-level=error:vbv-maxrate=%1:vbv-bufsize=%1").arg(kbps).toLatin1().constData());
        } else {
            setOption(options, "x265-params", "log-level=error");
        }
    } else {
        setOption(options, "x265-params", "log-level=error");
        setOption(options, "crf", "28");
    }
}

void setUpVpx(AVCodecContext* encoder, const AVCodec* codec, const tagVideoEncParam& param, AVDictionary** options)
{
    const bool vp9 = named(codec, "libvpx-vp9");
    setOption(options, "deadline", "good");
    setOption(options, "cpu-used", "4");
    if (vp9) {
        setOption(options, "row-mt", "1");
    }
    if (param.bitRate > 0) {
        encoder->bit_rate = param.bitRate;
    } else if (vp9) {
        setOption(options, "crf", "32"); // constant quality: no rate at all
        encoder->bit_rate = 0;
    } else {
        // VP8's quality mode needs a ceiling rate.
        setOption(options, "crf", "10");
        encoder->bit_rate = estimatedBitRate(encoder);
    }
}

void setUpAv1(AVCodecContext* encoder, const AVCodec* codec, const tagVideoEncParam& param, AVDictionary** options)
{
    if (named(codec, "libaom-av1")) {
        setOption(options, "cpu-used", "8");
        setOption(options, "row-mt", "1");
        if (param.bitRate <= 0) {
            setOption(options, "crf", "32");
            encoder->bit_rate = 0;
        }
    } else if (named(codec, "libsvtav1")) {
        setOption(options, "preset", "8");
        if (param.bitRate <= 0) {
            setOption(options, "crf", "35");
        }
    } else if (named(codec, "librav1e")) {
        setOption(options, "speed", "10");
        if (param.bitRate <= 0) {
            setOption(options, "qp", "100");
        }
    }
    if (param.bitRate > 0) {
        encoder->bit_rate = param.bitRate;
    }
}

void setUpProRes(AVCodecContext* encoder, const AVCodec* codec, const tagVideoEncParam& param,
                 const QString& pixelFormat, AVDictionary** options)
{
    // The FourCC names the profile; any other code gets 422 standard.
    int profile = 2;
    if (param.fourCC == QVFourCC("APCO")) {
        profile = 0;
    } else if (param.fourCC == QVFourCC("APCS")) {
        profile = 1;
    } else if (param.fourCC == QVFourCC("APCH")) {
        profile = 3;
    } else if (param.fourCC == QVFourCC("AP4H") || param.fourCC == QVFourCC("AP4X")) {
        profile = 4;
    }
    setOption(options, "profile", profile);
    choosePixelFormat(encoder, codec, pixelFormat,
                      profile == 4 ? av_get_pix_fmt("yuv444p10le") : av_get_pix_fmt("yuv422p10le"));
    const AVPixFmtDescriptor* chosen = av_pix_fmt_desc_get(encoder->pix_fmt);
    if (profile < 4 && chosen && chosen->log2_chroma_w == 0) {
        encoder->pix_fmt = av_get_pix_fmt("yuv422p10le"); // 4:4:4 needs the 4444 profile
    }
    encoder->bit_rate = 0; // the profile sets the rate
}

// DNxHD takes only fixed size and rate pairs (Mbit/s, 8-bit 4:2:2); DNxHR profiles take any size.
void setUpDnxhd(AVCodecContext* encoder, const tagVideoEncParam& param, AVDictionary** options)
{
    struct Profile {
        uint32_t fourCC;
        const char* name;
        const char* pixelFormat;
    };
    static const Profile kProfiles[] = {{QVFourCC("DXLB"), "dnxhr_lb", "yuv422p"},
                                        {QVFourCC("DXSQ"), "dnxhr_sq", "yuv422p"},
                                        {QVFourCC("DXHQ"), "dnxhr_hq", "yuv422p"},
                                        {QVFourCC("DXHX"), "dnxhr_hqx", "yuv422p10le"},
                                        {QVFourCC("DX44"), "dnxhr_444", "yuv444p10le"}};
    for (const Profile& profile : kProfiles) {
        if (profile.fourCC == param.fourCC) {
            setOption(options, "profile", profile.name);
            encoder->pix_fmt = av_get_pix_fmt(profile.pixelFormat);
            encoder->bit_rate = 0;
            return;
        }
    }
    struct Combination {
        int width;
        int height;
        std::initializer_list<int> mbps;
    };
    static const Combination kCombinations[] = {
        {1920, 1080, {36, 45, 75, 90, 115, 120, 145, 175, 185, 220, 240, 290, 365, 440}},
        {1280, 720, {60, 75, 90, 110, 120, 145, 180, 220}},
        {1440, 1080, {63, 84, 100, 110}},
        {960, 720, {42, 60, 75, 115}},
    };
    for (const Combination& combination : kCombinations) {
        if (combination.width == encoder->width && combination.height == encoder->height) {
            const int wanted = param.bitRate > 0 ? param.bitRate / 1000000 : 120;
            setOption(options, "profile", "dnxhd");
            encoder->pix_fmt = AV_PIX_FMT_YUV422P;
            encoder->bit_rate = int64_t(nearestOf(combination.mbps, wanted)) * 1000000;
            return;
        }
    }
    // A size DNxHD does not have: the resolution-independent profile of the same quality.
    setOption(options, "profile", "dnxhr_sq");
    encoder->pix_fmt = AV_PIX_FMT_YUV422P;
    encoder->bit_rate = 0;
}

void setUpMpegVideo(AVCodecContext* encoder, const AVCodec* codec, const tagVideoEncParam& param)
{
    encoder->max_b_frames = 2;
    // About a second of buffer, no more than an MPEG-1 header can state (1023 units of 16 kbit).
    constexpr int64_t kMaxBuffer = 1023 * 16384;
    const bool mpeg1 = named(codec, "mpeg1video");
    if (param.bitRate <= 0) {
        useQuantiser(encoder, mpeg1 ? 4 : 3);
        return;
    }
    encoder->bit_rate = param.bitRate;
    if (mpeg1 && encoder->width <= 352 && encoder->height <= 288) {
        // Video-CD players read a constant rate from a 40 KiB buffer.
        encoder->rc_max_rate = param.bitRate;
        encoder->rc_min_rate = param.bitRate;
        encoder->rc_buffer_size = 327680;
    } else if (!mpeg1 && encoder->width <= 720 && encoder->height <= 576) {
        // DVD players: peak 9.8 Mbit/s from a 224 KiB buffer.
        encoder->rc_max_rate = std::max<int64_t>(param.bitRate, std::min<int64_t>(int64_t(param.bitRate) * 2, 9800000));
        encoder->rc_buffer_size = 1835008;
    } else {
        encoder->rc_max_rate = int64_t(param.bitRate) * 2;
        encoder->rc_buffer_size = int(std::min<int64_t>(int64_t(param.bitRate), kMaxBuffer));
    }
}

// H.263 has five picture sizes; the nearest by area.
void snapToH263Size(AVCodecContext* encoder)
{
    static const int kSizes[][2] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};
    const int64_t area = int64_t(encoder->width) * encoder->height;
    const int* best = kSizes[0];
    for (const int* size : kSizes) {
        if (std::llabs(int64_t(size[0]) * size[1] - area) < std::llabs(int64_t(best[0]) * best[1] - area)) {
            best = size;
        }
    }
    encoder->width = best[0];
    encoder->height = best[1];
}

// Encoders with a list of frame rates (MPEG-1/2) take only those; the nearest one.
void snapFrameRate(AVCodecContext* encoder, const AVCodec* codec)
{
    if (!codec->supported_framerates || encoder->framerate.num <= 0 || encoder->framerate.den <= 0) {
        return;
    }
    const int index = av_find_nearest_q_idx(encoder->framerate, codec->supported_framerates);
    if (av_cmp_q(codec->supported_framerates[index], encoder->framerate) != 0) {
        encoder->framerate = codec->supported_framerates[index];
        encoder->time_base = av_inv_q(encoder->framerate);
    }
}

} // namespace

void prepareVideo(AVCodecContext* encoder, const AVCodec* codec, const tagVideoEncParam& param,
                  const QString& pixelFormat, int threads, AVDictionary** options)
{
    if (threads > 0) {
        encoder->thread_count = threads;
    }
    if (codec->capabilities & AV_CODEC_CAP_HARDWARE) {
        // Frames come from the device the caller set up; only the rate is ours.
        if (param.bitRate > 0) {
            encoder->bit_rate = param.bitRate;
        }
        return;
    }
    snapFrameRate(encoder, codec);

    if (named(codec, "libx264")) {
        choosePixelFormat(encoder, codec, pixelFormat);
        setUpX264(encoder, param, options);
        if (threads > 0) {
            // The share counts the lookahead's threads too, which x264 would add on its own.
            const X264Threads split = ConvertThreadSplit::x264Threads(threads);
            encoder->thread_count = split.frame;
            const QByteArray lookahead = split.lookahead > 0
                                             ? "lookahead-threads=" + QByteArray::number(split.lookahead)
                                             : QByteArray("sync-lookahead=0");
            setOption(options, "x264-params", lookahead.constData());
        }
    } else if (named(codec, "libx265")) {
        choosePixelFormat(encoder, codec, pixelFormat);
        setUpX265(encoder, param, options);
        // The threads become x265's frame threads, of which it refuses more than 16; its own pool
        // still works on every processor.
        encoder->thread_count = std::min(encoder->thread_count, 16);
    } else if (namedAny(codec, {"libvpx", "libvpx-vp9"})) {
        choosePixelFormat(encoder, codec, pixelFormat);
        setUpVpx(encoder, codec, param, options);
    } else if (namedAny(codec, {"libaom-av1", "libsvtav1", "librav1e"})) {
        choosePixelFormat(encoder, codec, pixelFormat);
        setUpAv1(encoder, codec, param, options);
    } else if (namedAny(codec, {"prores_ks", "prores", "prores_aw"})) {
        setUpProRes(encoder, codec, param, pixelFormat, options);
    } else if (named(codec, "dnxhd")) {
        setUpDnxhd(encoder, param, options);
    } else if (namedAny(codec, {"mpeg2video", "mpeg1video"})) {
        choosePixelFormat(encoder, codec, pixelFormat);
        setUpMpegVideo(encoder, codec, param);
    } else if (named(codec, "mjpeg")) {
        choosePixelFormat(encoder, codec, pixelFormat, AV_PIX_FMT_YUVJ420P);
        if (encoder->pix_fmt == AV_PIX_FMT_YUV420P || encoder->pix_fmt == AV_PIX_FMT_YUV422P ||
            encoder->pix_fmt == AV_PIX_FMT_YUV444P) {
            encoder->color_range = AVCOL_RANGE_JPEG; // full range, which JPEG is
        }
        if (param.bitRate > 0) {
            encoder->bit_rate = param.bitRate;
            encoder->thread_type = FF_THREAD_SLICE; // its rate control needs the frames in order
        } else {
            useQuantiser(encoder, 3);
        }
    } else if (named(codec, "libtheora")) {
        choosePixelFormat(encoder, codec, pixelFormat);
        if (param.bitRate > 0) {
            encoder->bit_rate = param.bitRate;
        } else {
            encoder->flags |= AV_CODEC_FLAG_QSCALE;
            encoder->global_quality = 7 * FF_QP2LAMBDA; // 0-10
        }
    } else if (named(codec, "gif")) {
        choosePixelFormat(encoder, codec, pixelFormat, AV_PIX_FMT_RGB8);
    } else if (named(codec, "ffv1")) {
        choosePixelFormat(encoder, codec, pixelFormat);
        encoder->level = 3; // slices, so it can use several threads
    } else if (named(codec, "dvvideo")) {
        // NTSC DV samples chroma 4:1:1, PAL 4:2:0, the HD variants 4:2:2.
        const AVPixelFormat byStandard = encoder->height == 480   ? AV_PIX_FMT_YUV411P
                                         : encoder->height == 576 ? AV_PIX_FMT_YUV420P
                                                                  : AV_PIX_FMT_YUV422P;
        choosePixelFormat(encoder, codec, pixelFormat, byStandard);
    } else {
        // mpeg4, libxvid, msmpeg4v2/v3, wmv1/2, flv, h263, h263p and the rest.
        if (namedAny(codec, {"h263", "h263_v4l2m2m"})) {
            snapToH263Size(encoder);
        }
        choosePixelFormat(encoder, codec, pixelFormat);
        if (param.bitRate > 0) {
            encoder->bit_rate = param.bitRate;
            if (param.compressionTarget == 1) {
                // A size the compressor aims at: the default tolerance (4 Mbit) lets a short file
                // end a quarter over its size; one second's worth keeps it within a few per cent.
                encoder->bit_rate_tolerance = int(std::min<int64_t>(param.bitRate, INT32_MAX));
            }
        } else {
            useQuantiser(encoder, namedAny(codec, {"mpeg4", "libxvid"}) ? 3 : 4);
        }
    }
}

namespace {

// Bit rates a codec takes (bit/s), or an empty list when it takes any.
std::vector<int> fixedAudioRates(const AVCodec* codec, int sampleRate)
{
    if (namedAny(codec, {"ac3", "ac3_fixed", "eac3"})) {
        return {32000,  40000,  48000,  56000,  64000,  80000,  96000,  112000, 128000, 160000,
                192000, 224000, 256000, 320000, 384000, 448000, 512000, 576000, 640000};
    }
    if (namedAny(codec, {"mp2", "mp2fixed", "libtwolame"})) {
        if (sampleRate < 32000) { // the low sampling rates of MPEG-2
            return {8000,  16000, 24000, 32000,  40000,  48000,  56000,
                    64000, 80000, 96000, 112000, 128000, 144000, 160000};
        }
        return {32000,  48000,  56000,  64000,  80000,  96000,  112000,
                128000, 160000, 192000, 224000, 256000, 320000, 384000};
    }
    if (named(codec, "libopencore_amrnb")) {
        return {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
    }
    return {};
}

bool isLosslessAudio(const AVCodec* codec)
{
    return namedAny(codec, {"flac", "alac", "wavpack", "tta", "truehd", "mlp"}) ||
           std::strncmp(codec->name, "pcm_", 4) == 0;
}

int maxChannels(const AVCodec* codec)
{
    if (namedAny(codec, {"libmp3lame", "libshine", "mp2", "mp2fixed", "libtwolame", "wmav1", "wmav2"})) {
        return 2;
    }
    if (namedAny(codec, {"libopencore_amrnb", "libopencore_amrwb", "libvo_amrwbenc"})) {
        return 1;
    }
    if (namedAny(codec, {"ac3", "ac3_fixed", "eac3"})) {
        return 6;
    }
    return 8;
}

// A bit rate that sounds right for the codec and channel count when the record has none.
int64_t defaultAudioBitRate(const AVCodec* codec, int channels)
{
    if (namedAny(codec, {"libmp3lame", "libshine"})) {
        return channels == 1 ? 96000 : 192000;
    }
    if (namedAny(codec, {"ac3", "ac3_fixed", "eac3"})) {
        return channels > 2 ? 448000 : 192000;
    }
    if (namedAny(codec, {"mp2", "mp2fixed", "libtwolame"})) {
        return channels == 1 ? 128000 : 224000;
    }
    if (named(codec, "libopencore_amrnb")) {
        return 12200;
    }
    if (named(codec, "libopus")) {
        return 64000 * channels;
    }
    if (named(codec, "wmav2") || named(codec, "wmav1")) {
        return channels == 1 ? 64000 : 128000;
    }
    // AAC and the rest.
    return channels == 1 ? 96000 : channels == 2 ? 160000 : 64000 * channels;
}

void chooseLayout(AVCodecContext* encoder, const AVCodec* codec, int channels)
{
    av_channel_layout_uninit(&encoder->ch_layout);
    av_channel_layout_default(&encoder->ch_layout, channels);
    if (!codec->ch_layouts) {
        return;
    }
    // The usual layout of that many channels, else another of that count, else the largest below
    // it, else the smallest the encoder has.
    const AVChannelLayout* sameCount = nullptr;
    const AVChannelLayout* below = nullptr;
    const AVChannelLayout* smallest = nullptr;
    for (const AVChannelLayout* layout = codec->ch_layouts; layout->nb_channels; ++layout) {
        if (av_channel_layout_compare(layout, &encoder->ch_layout) == 0) {
            return;
        }
        if (layout->nb_channels == channels && !sameCount) {
            sameCount = layout;
        }
        if (layout->nb_channels < channels && (!below || layout->nb_channels > below->nb_channels)) {
            below = layout;
        }
        if (!smallest || layout->nb_channels < smallest->nb_channels) {
            smallest = layout;
        }
    }
    const AVChannelLayout* best = sameCount ? sameCount : below ? below : smallest;
    av_channel_layout_uninit(&encoder->ch_layout);
    av_channel_layout_copy(&encoder->ch_layout, best);
}

int chooseSampleRate(const AVCodec* codec, int wanted)
{
    if (named(codec, "libopus")) {
        return 48000; // what Opus runs at inside; players resample to anything
    }
    if (!codec->supported_samplerates) {
        return wanted;
    }
    int best = codec->supported_samplerates[0];
    for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
        // The nearest; on a tie the higher rate keeps more of the source.
        const int distance = std::abs(*rate - wanted);
        const int bestDistance = std::abs(best - wanted);
        if (distance < bestDistance || (distance == bestDistance && *rate > best)) {
            best = *rate;
        }
    }
    return best;
}

} // namespace

void prepareAudio(AVCodecContext* encoder, const AVCodec* codec, const tagAudioEncParam& param, int sourceRate,
                  int sourceChannels, AVDictionary** /*options*/)
{
    int channels = param.channels > 0 ? param.channels : sourceChannels;
    channels = std::clamp(channels > 0 ? channels : 2, 1, maxChannels(codec));
    chooseLayout(encoder, codec, channels);

    const int wantedRate = param.sampleRate > 0 ? param.sampleRate : (sourceRate > 0 ? sourceRate : 48000);
    encoder->sample_rate = chooseSampleRate(codec, wantedRate);
    encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    encoder->time_base = {1, encoder->sample_rate};

    if (isLosslessAudio(codec)) {
        encoder->bit_rate = 0; // the samples set the rate
        return;
    }
    if (named(codec, "libvorbis") && param.bitRate <= 0) {
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = 5 * FF_QP2LAMBDA; // about 160 kbit/s for stereo
        return;
    }
    int64_t bitRate = param.bitRate > 0 ? param.bitRate : defaultAudioBitRate(codec, encoder->ch_layout.nb_channels);
    const std::vector<int> fixed = fixedAudioRates(codec, encoder->sample_rate);
    if (!fixed.empty()) {
        bitRate = *std::min_element(fixed.begin(), fixed.end(),
                                    [&](int a, int b) { return std::llabs(a - bitRate) < std::llabs(b - bitRate); });
    }
    encoder->bit_rate = bitRate;
}

} // namespace VelmoraEncoders
