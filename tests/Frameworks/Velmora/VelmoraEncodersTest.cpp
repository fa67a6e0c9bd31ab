/*
 * Checks the settings that VelmoraEncoders puts on a libavcodec encoder, first by value and then
 * by really encoding with them. Tables of requests and expected results drive most of it. A test
 * fills a fresh context, lets prepareVideo or prepareAudio set it up, compares the fields and
 * options, and hands the same context and dictionary to openAndEncode. The comparison of options
 * has to come before that call, because avcodec_open2 replaces the dictionary with one holding
 * just the entries it did not use.
 */
#include "Velmora/VelmoraEncoders.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/tagEncodeParamEx.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Deleter for unique_ptr. The libav free functions take the address of a pointer and null it; here
// that is the by-value parameter, which is enough because unique_ptr gives up its own pointer
// itself.
struct ContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// Owns a dictionary whose pointer libav may replace: setting the first entry allocates it, and
// avcodec_open2 swaps it for the leftovers. Callers therefore pass the address of the field, and
// the destructor frees whatever it holds at the end. A copy would free the same dictionary twice,
// so pass it by address.
struct DictionaryFree {
    AVDictionary* dictionary = nullptr;
    ~DictionaryFree() { av_dict_free(&dictionary); }
};
using Context = std::unique_ptr<AVCodecContext, ContextFree>;

// Gives the value of an option, or an empty string when the key is absent. An expected ""
// therefore means "not set", which the tests use to show that an option was left out.
std::string option(AVDictionary* options, const char* key)
{
    // A null dictionary is fine here: av_dict_get finds nothing in it. Without flags the whole key
    // has to match, ignoring case.
    const AVDictionaryEntry* entry = av_dict_get(options, key, nullptr, 0);
    return entry ? entry->value : "";
}

// An encoder context of that picture and rate, not yet prepared.
Context videoEncoder(const AVCodec* codec, int width, int height, AVRational rate)
{
    Context encoder(avcodec_alloc_context3(codec));
    encoder->width = width;
    encoder->height = height;
    encoder->framerate = rate;
    // One tick is one frame: 25/1 gives 1/25, and 30000/1001 gives 1001/30000. openAndEncode
    // relies on this when it uses the frame number as the timestamp.
    encoder->time_base = av_inv_q(rate);
    return encoder;
}

// Opens the prepared encoder and pushes `frames` blank frames through it; the sentence says what failed.
std::string openAndEncode(AVCodecContext* encoder, const AVCodec* codec, AVDictionary** options, int frames)
{
    // Opening comes first because frame_size, read further down for audio, is filled in by the
    // open. The error text is libav's own, so a failing row says which complaint the encoder had.
    if (const int opened = avcodec_open2(encoder, codec, options); opened < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(opened, text, sizeof text);
        return std::string("open failed: ") + text;
    }
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    int packets = 0;
    // Runs one pass more than there are frames. With 3 frames, passes 0 to 2 send pictures and
    // pass 3 sends a null frame, which tells the encoder to drain. Without it, an encoder that
    // looks ahead or reorders could keep all of so short a stream and give no packet.
    for (int i = 0; i <= frames; ++i) {
        std::unique_ptr<AVFrame, FrameFree> frame;
        if (i < frames) {
            frame.reset(av_frame_alloc());
            if (codec->type == AVMEDIA_TYPE_VIDEO) {
                frame->format = encoder->pix_fmt;
                frame->width = encoder->width;
                frame->height = encoder->height;
            } else {
                frame->format = encoder->sample_fmt;
                frame->sample_rate = encoder->sample_rate;
                // A frame_size of 0 means the encoder takes any number of samples, as the PCM ones
                // do, so 1024 is used. Otherwise the frame has to have the size the encoder asks
                // for.
                frame->nb_samples = encoder->frame_size > 0 ? encoder->frame_size : 1024;
                av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
            }
            // The buffers are sized from the format and the dimensions or sample count, so those
            // have to be set before this call. Alignment 0 lets libav choose.
            if (av_frame_get_buffer(frame.get(), 0) < 0) {
                return "no frame";
            }
            // The buffers fill the array from the front, so the first null ends the loop. Writing
            // the whole buffer, padding included, leaves no uninitialised memory for the encoder
            // to read.
            for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->buf[plane]; ++plane) {
                std::memset(frame->buf[plane]->data, 0x40, frame->buf[plane]->size);
            }
            // Video counts frames and audio counts samples, in line with their time bases. With
            // 1024 samples a frame, audio runs 0, 1024, 2048.
            frame->pts = codec->type == AVMEDIA_TYPE_VIDEO ? i : int64_t(i) * frame->nb_samples;
        }
        // On the last pass the pointer is null, which is the drain request and not an error.
        if (avcodec_send_frame(encoder, frame.get()) < 0) {
            return "send failed";
        }
        // Takes everything that is ready before the next frame is sent, so that the encoder does
        // not refuse input because its output is full. The loop ends on any non-zero answer,
        // "needs more input" and "end of stream" among them.
        while (avcodec_receive_packet(encoder, packet.get()) == 0) {
            ++packets;
            av_packet_unref(packet.get());
        }
    }
    // An empty string is success, so tests compare the result with "" and a failure prints its
    // sentence. Opening without an error is not enough: at least one packet has to come out.
    return packets > 0 ? std::string() : "no packet";
}

// One request and the set-up it should lead to. The fields down to pixelFormat are the request,
// and the want fields are compared after prepareVideo. Mind the markers when adding a row: 0 means
// "unchanged" for the size, but for wantBitRate it is a real expectation.
struct VideoCase {
    const char* encoder;
    // Matters beyond the encoder's name, since one encoder serves several codes: prores_ks is
    // expected to take profile 0 for APCO and 4 for AP4H.
    uint32_t fourCC;
    int width;
    int height;
    AVRational rate;
    // 0 asks for no particular rate. The libx264 row then expects crf 23 with a bit rate of 0,
    // while libvpx expects 200000 beside its crf of 10.
    int32_t bitRate;
    const char* pixelFormat; // what the job asks for; "" for none
    // expected after prepareVideo
    const char* wantPixelFormat;
    int wantWidth; // 0: unchanged
    int wantHeight;
    AVRational wantRate;   // {0, 0}: unchanged
    // 0 checks that no rate was set; use -1 where the value does not matter.
    int64_t wantBitRate;   // -1: not checked
    // A row checks a single option, so an encoder with two options of interest has two rows, as
    // libx264 has for crf and preset.
    const char* optionKey; // nullptr: none checked
    const char* optionValue;
};

// The rows cover defaults as well as requests that have to be bent to what an encoder accepts. For
// instance, mpeg2video asked for 26 frames a second is expected at 25, and h263 asked for 320x240
// at 352x288. For dvvideo the picture size decides the pixel format: 720x480 wants yuv411p and
// 720x576 wants yuv420p.
const VideoCase kVideoCases[] = {
    {"libx264", QVFourCC("H264"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, 0, "crf", "23"},
    {"libx264", QVFourCC("H264"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, -1, "preset", "medium"},
    {"libx264",
     QVFourCC("H264"),
     320,
     240,
     {30, 1},
     1000000,
     "yuv420p",
     "yuv420p",
     0,
     0,
     {0, 0},
     1000000,
     "profile",
     "baseline"},
    {"libx265", QVFourCC("HEVC"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, 0, "crf", "28"},
    {"libvpx", QVFourCC("VP80"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, 200000, "crf", "10"},
    {"libvpx-vp9", QVFourCC("VP90"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, 0, "crf", "32"},
    {"libvpx-vp9", QVFourCC("VP90"), 320, 240, {25, 1}, 800000, "", "yuv420p", 0, 0, {0, 0}, 800000, "row-mt", "1"},
    {"libaom-av1", QVFourCC("AV01"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, 0, "cpu-used", "8"},
    {"libsvtav1", QVFourCC("AV01"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, -1, "preset", "8"},
    {"prores_ks", QVFourCC("APCO"), 320, 240, {25, 1}, 0, "", "yuv422p10le", 0, 0, {0, 0}, 0, "profile", "0"},
    {"prores_ks", QVFourCC("AP4H"), 320, 240, {25, 1}, 0, "", "yuv444p10le", 0, 0, {0, 0}, 0, "profile", "4"},
    // 4:4:4 needs the 4444 profile, so 422 stays 4:2:2 whatever the job asks.
    {"prores_ks",
     QVFourCC("APCN"),
     320,
     240,
     {25, 1},
     0,
     "yuv444p10le",
     "yuv422p10le",
     0,
     0,
     {0, 0},
     0,
     "profile",
     "2"},
    // DNxHD's fixed rates: the nearest one.
    {"dnxhd",
     QVFourCC("AVDN"),
     1920,
     1080,
     {25, 1},
     100000000,
     "",
     "yuv422p",
     0,
     0,
     {0, 0},
     90000000,
     "profile",
     "dnxhd"},
    {"dnxhd", QVFourCC("AVDN"), 640, 480, {25, 1}, 120000000, "", "yuv422p", 0, 0, {0, 0}, 0, "profile", "dnxhr_sq"},
    {"dnxhd", QVFourCC("DXHX"), 640, 360, {25, 1}, 0, "", "yuv422p10le", 0, 0, {0, 0}, 0, "profile", "dnxhr_hqx"},
    // MPEG-1/2 take only their frame rates.
    {"mpeg2video",
     QVFourCC("MPG2"),
     720,
     576,
     {26, 1},
     6000000,
     "",
     "yuv420p",
     0,
     0,
     {25, 1},
     6000000,
     nullptr,
     nullptr},
    {"mpeg1video",
     QVFourCC("MPG1"),
     352,
     288,
     {25, 1},
     1150000,
     "",
     "yuv420p",
     0,
     0,
     {0, 0},
     1150000,
     nullptr,
     nullptr},
    {"mpeg4", QVFourCC("XVID"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, -1, nullptr, nullptr},
    {"msmpeg4", QVFourCC("MP43"), 320, 240, {25, 1}, 500000, "", "yuv420p", 0, 0, {0, 0}, 500000, nullptr, nullptr},
    {"wmv2", QVFourCC("WMV2"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, -1, nullptr, nullptr},
    {"flv", QVFourCC("FLV1"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, -1, nullptr, nullptr},
    // H.263 has five sizes: the nearest.
    {"h263", QVFourCC("H263"), 320, 240, {25, 1}, 0, "", "yuv420p", 352, 288, {0, 0}, -1, nullptr, nullptr},
    {"mjpeg", QVFourCC("MJPG"), 320, 240, {25, 1}, 0, "", "yuvj420p", 0, 0, {0, 0}, -1, nullptr, nullptr},
    {"mjpeg",
     QVFourCC("MJPG"),
     320,
     240,
     {25, 1},
     8000000,
     "yuv420p",
     "yuv420p",
     0,
     0,
     {0, 0},
     8000000,
     nullptr,
     nullptr},
    {"libtheora", QVFourCC("THEO"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, -1, nullptr, nullptr},
    {"gif", QVFourCC("GIF "), 160, 120, {10, 1}, 0, "", "rgb8", 0, 0, {0, 0}, -1, nullptr, nullptr},
    {"gif", QVFourCC("GIF "), 160, 120, {10, 1}, 0, "pal8", "pal8", 0, 0, {0, 0}, -1, nullptr, nullptr},
    {"ffv1", QVFourCC("FFV1"), 320, 240, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, -1, nullptr, nullptr},
    {"dvvideo", QVFourCC("DVSD"), 720, 480, {30000, 1001}, 0, "", "yuv411p", 0, 0, {0, 0}, -1, nullptr, nullptr},
    {"dvvideo", QVFourCC("DVSD"), 720, 576, {25, 1}, 0, "", "yuv420p", 0, 0, {0, 0}, -1, nullptr, nullptr},
};

// One record, the source it is applied to, and the sound settings expected from the two together.
struct AudioCase {
    const char* encoder;
    int sampleRate; // record; 0 follows the source
    // 0 follows the source as far as the encoder allows: with six source channels flac-like
    // formats such as pcm_s24le keep 6, while libmp3lame is expected to come down to 2.
    int channels;
    int32_t bitRate;
    int sourceRate;
    int sourceChannels;
    // expected after prepareAudio
    int wantRate;
    int wantChannels;
    int64_t wantBitRate; // -1: not checked
};

// The expected rates show three outcomes. aac without a request gets a default that grows with the
// channels, 96000 for one and 384000 for six. Lossless formats drop the request, so flac turns
// 500000 into 0. Encoders with fixed rates move to a neighbour, as libopencore_amrnb does from
// 12000 to 12200, along with 44100 Hz stereo becoming 8000 Hz mono.
const AudioCase kAudioCases[] = {
    {"aac", 0, 0, 0, 44100, 1, 44100, 1, 96000},
    {"aac", 48000, 6, 0, 44100, 2, 48000, 6, 384000},
    {"libmp3lame", 44100, 0, 192000, 48000, 6, 44100, 2, 192000},
    {"libopus", 44100, 2, 128000, 44100, 2, 48000, 2, 128000},
    {"libvorbis", 48000, 2, 0, 48000, 2, 48000, 2, 0},
    {"flac", 0, 0, 500000, 96000, 2, 96000, 2, 0},
    {"alac", 44100, 2, 0, 48000, 2, 44100, 2, 0},
    {"pcm_s16le", 48000, 2, 1536000, 44100, 2, 48000, 2, 0},
    {"pcm_s16be", 44100, 1, 0, 44100, 2, 44100, 1, 0},
    {"pcm_s24le", 0, 0, 0, 48000, 6, 48000, 6, 0},
    // The fixed rate tables: the nearest allowed.
    {"ac3", 48000, 6, 100000, 48000, 6, 48000, 6, 96000},
    {"eac3", 48000, 2, 0, 44100, 2, 48000, 2, 192000},
    {"wmav2", 44100, 6, 0, 44100, 6, 44100, 2, 128000},
    {"mp2", 22050, 2, 224000, 44100, 2, 22050, 2, 160000},
    {"libtwolame", 48000, 2, 200000, 48000, 2, 48000, 2, 192000},
    {"libopencore_amrnb", 0, 0, 12000, 44100, 2, 8000, 1, 12200},
};

} // namespace

// Each encoder of the catalogue (and the ones it may switch to) gets a set-up it accepts: the
// values that matter are what they should be, the encoder opens and writes packets.
TEST(VelmoraEncoders, EveryVideoEncoderOpensWithItsSetUp)
{
    for (const VideoCase& c : kVideoCases) {
        // Names the row in each failure message, since all rows share the same checks.
        SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     c.pixelFormat);
        const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
        if (!codec) {
            continue; // not built into this machine's libavcodec
        }
        Context encoder = videoEncoder(codec, c.width, c.height, c.rate);
        encoder->sample_aspect_ratio = {1, 1};
        tagVideoEncParam param;
        param.fourCC = c.fourCC;
        param.bitRate = c.bitRate;
        // Only the libx264 row with a bit rate gets a profile and level in its record. Its
        // expected option "baseline" comes from the 66 set here; the rows without a rate keep the
        // record's defaults.
        if (c.bitRate > 0 && std::strcmp(c.encoder, "libx264") == 0) {
            param.h264.profile = 66;
            param.h264.level = 30;
        }
        DictionaryFree options;
        // The 2 is the share of threads, which the check of thread_count below expects back
        // unchanged.
        VelmoraEncoders::prepareVideo(encoder.get(), codec, param, QString::fromLatin1(c.pixelFormat), 2,
                                      &options.dictionary);
        EXPECT_STREQ(av_get_pix_fmt_name(encoder->pix_fmt), c.wantPixelFormat);
        EXPECT_EQ(encoder->width, c.wantWidth ? c.wantWidth : c.width);
        EXPECT_EQ(encoder->height, c.wantHeight ? c.wantHeight : c.height);
        if (c.wantRate.num) {
            // Compared as fractions, so an equal rate written with other terms also passes.
            EXPECT_EQ(av_cmp_q(encoder->framerate, c.wantRate), 0);
            // The time base has to move with the rate: when 26 becomes 25 it has to be 1/25, or
            // the timestamps would run at the old speed.
            EXPECT_EQ(av_cmp_q(encoder->time_base, av_inv_q(c.wantRate)), 0);
        }
        if (c.wantBitRate >= 0) {
            EXPECT_EQ(encoder->bit_rate, c.wantBitRate);
        }
        if (c.optionKey) {
            EXPECT_EQ(option(options.dictionary, c.optionKey), c.optionValue);
        }
        EXPECT_EQ(encoder->thread_count, 2);
        // Last on purpose, as opening takes the used options out of the dictionary.
        EXPECT_EQ(openAndEncode(encoder.get(), codec, &options.dictionary, 3), "");
    }
}

// Follows one rate-controlled H.264 record all the way into the stream that x264 writes, then
// repeats the set-up with a size target.
TEST(VelmoraEncoders, ARateWithBoundsAndTheRecordsProfileReachX264)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    ASSERT_TRUE(codec);
    Context encoder = videoEncoder(codec, 640, 360, {30, 1});
    tagVideoEncParam param;
    param.fourCC = QVFourCC("H264");
    param.bitRate = 2000000;
    param.h264.profile = 77;
    param.h264.level = 31;
    DictionaryFree options;
    VelmoraEncoders::prepareVideo(encoder.get(), codec, param, QString(), 0, &options.dictionary);
    EXPECT_EQ(encoder->bit_rate, 2000000);
    // The peak is one and a half times the average, 2000000 to 3000000, and the buffer below is
    // twice the average, 4000000.
    EXPECT_EQ(encoder->rc_max_rate, 3000000);
    EXPECT_EQ(encoder->rc_buffer_size, 4000000);
    EXPECT_EQ(encoder->level, 31);
    EXPECT_EQ(option(options.dictionary, "profile"), "main");
    // An empty answer means crf was not set: with a bit rate given, the rate is in charge and not
    // the constant quality.
    EXPECT_EQ(option(options.dictionary, "crf"), "");
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER; // the parameter sets land in the extradata
    ASSERT_EQ(openAndEncode(encoder.get(), codec, &options.dictionary, 2), "");
    // The sequence parameter set: start code, NAL type 7, then profile, constraints and level.
    const QByteArray extradata(reinterpret_cast<const char*>(encoder->extradata), encoder->extradata_size);
    // The length is given because the pattern starts with zero bytes, at which a plain C string
    // would end. 0x67 carries the NAL type in its low five bits, which is 7.
    const qsizetype sps = extradata.indexOf(QByteArray("\x00\x00\x01\x67", 4));
    ASSERT_GE(sps, 0);
    // The start code and NAL byte take four bytes, so the profile is at offset 4, the constraint
    // flags at 5 and the level at 6. A level of 31 stands for 3.1.
    EXPECT_EQ(uint8_t(extradata.at(sps + 4)), 77);
    EXPECT_EQ(uint8_t(extradata.at(sps + 6)), 31);

    // Aiming at a size holds the rate to its average.
    Context aimed(avcodec_alloc_context3(codec));
    // The record is otherwise the same as above, so the tighter limits below come from this field
    // alone: peak and buffer both equal the average of 2000000. This context is only inspected and
    // never opened.
    param.compressionTarget = 1;
    DictionaryFree aimedOptions;
    VelmoraEncoders::prepareVideo(aimed.get(), codec, param, QString(), 0, &aimedOptions.dictionary);
    EXPECT_EQ(aimed->rc_max_rate, 2000000);
    EXPECT_EQ(aimed->rc_buffer_size, 2000000);
}

// Checks how a share of threads is split for each encoder, and that the encoder still opens and
// encodes with the result.
TEST(VelmoraEncoders, AShareOfThreadsReachesTheEncoderItsOwnWay)
{
    // x264 runs its share as frame plus lookahead threads; both take at most 16 frame threads.
    const struct {
        const char* encoder;
        char fourCC[5];
        int share;
        // For x264 a share of 7 is expected as 6 frame threads and 1 lookahead thread. A share of
        // 23 stops at 16 frame threads and 2 lookahead threads, and x265 also stops at 16.
        int threadCount;
        // Empty for x265, where no x264-params may be set at all.
        const char* x264Params;
    } cases[] = {
        {"libx264", "H264", 2, 2, "sync-lookahead=0"},
        {"libx264", "H264", 7, 6, "lookahead-threads=1"},
        {"libx264", "H264", 23, 16, "lookahead-threads=2"},
        {"libx265", "HEVC", 8, 8, ""},
        {"libx265", "HEVC", 23, 16, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " share " + std::to_string(c.share));
        const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
        if (!codec) {
            continue; // not built into this machine's libavcodec
        }
        Context encoder = videoEncoder(codec, 320, 240, {25, 1});
        tagVideoEncParam param;
        param.fourCC = QVFourCC(c.fourCC);
        DictionaryFree options;
        VelmoraEncoders::prepareVideo(encoder.get(), codec, param, QString(), c.share, &options.dictionary);
        EXPECT_EQ(encoder->thread_count, c.threadCount);
        EXPECT_EQ(option(options.dictionary, "x264-params"), c.x264Params);
        EXPECT_EQ(openAndEncode(encoder.get(), codec, &options.dictionary, 3), "");
    }
}

TEST(VelmoraEncoders, EveryAudioEncoderOpensWithItsSetUp)
{
    for (const AudioCase& c : kAudioCases) {
        SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(c.sampleRate) + " Hz " + std::to_string(c.channels) +
                     " ch");
        const AVCodec* codec = avcodec_find_encoder_by_name(c.encoder);
        if (!codec) {
            continue;
        }
        // Left bare, unlike the contexts of videoEncoder: sample rate, channel layout and time
        // base all have to come from prepareAudio.
        Context encoder(avcodec_alloc_context3(codec));
        tagAudioEncParam param;
        param.sampleRate = c.sampleRate;
        param.channels = c.channels;
        param.bitRate = c.bitRate;
        DictionaryFree options;
        VelmoraEncoders::prepareAudio(encoder.get(), codec, param, c.sourceRate, c.sourceChannels, &options.dictionary);
        EXPECT_EQ(encoder->sample_rate, c.wantRate);
        EXPECT_EQ(encoder->ch_layout.nb_channels, c.wantChannels);
        // One tick has to be one sample, because openAndEncode counts its audio timestamps in
        // samples.
        EXPECT_EQ(encoder->time_base.den, c.wantRate);
        if (c.wantBitRate >= 0) {
            EXPECT_EQ(encoder->bit_rate, c.wantBitRate);
        }
        EXPECT_EQ(openAndEncode(encoder.get(), codec, &options.dictionary, 4), "");
    }
}
