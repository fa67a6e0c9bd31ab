// The encoder table: what FindEncoderInfo offers for each FourCC, and the encoders' output
// decoded again with libavcodec.

#include "libfendra/EncoderInfo.h"

#include "ComSupport/CHandle.h"
#include "ComSupport/CaptureCodes.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

namespace {

using CodecContext = CHandle<AVCodecContext, avcodec_free_context>;
using Frame = CHandle<AVFrame, av_frame_free>;
using Packet = CHandle<AVPacket, av_packet_free>;

// Zeroing the block first means every field not set here reads as zero. The quality argument goes
// into videoBitRate, so the tests pass a CaptureQuality constant or 0 there, not a rate in bits
// per second.
std::unique_ptr<EncodeParamBlock> videoBlock(int width, int height, double fps, int32_t quality)
{
    auto block = std::make_unique<EncodeParamBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->video.codec = FourCC::C264;
    block->video.width = width;
    block->video.height = height;
    block->video.frameRate = fps;
    block->video.videoBitRate = quality;
    return block;
}

// The audio counterpart of videoBlock. The bit rate is fixed at 128000 for every codec, including
// PCM, where nothing gets encoded.
std::unique_ptr<EncodeParamBlock> audioBlock(uint32_t codec, int rate, int channels)
{
    auto block = std::make_unique<EncodeParamBlock>();
    std::memset(block.get(), 0, sizeof *block);
    block->audio.codec = codec;
    block->audio.sampleRate = rate;
    block->audio.channels = channels;
    block->audio.audioBitRate = 128000;
    return block;
}

// An encoder handle released through its descriptor.
struct Encoder {
    // info must stay declared before handle: members are initialised in declaration order, and the
    // initialiser of handle reads info.
    const EncoderInfo* info = nullptr;
    void* handle = nullptr;
    // A codec without a table entry leaves both members null, and a refused create leaves only
    // handle null. Tests therefore check handle before they go through info.
    Encoder(uint32_t codec, EncodeParamBlock* block)
        : info(FindEncoderInfo(codec)), handle(info ? info->create(codec, block) : nullptr)
    {
    }
    ~Encoder()
    {
        if (handle) {
            info->destroy(handle);
        }
    }
};

// A flat 4:2:0 picture in the YV12 (separate U and V planes) or NV12 (interleaved) layout.
struct Picture {
    // The vectors own the samples and frame only points into them, so a Picture must outlive every
    // use of its frame.
    std::vector<uint8_t> y, u, v, uv;
    MEDIA_FRAME frame{};

    // Width and height should be even, as the chroma planes hold a quarter of the luma count. For
    // 160 x 120 that is 19200 luma samples and 4800 each of U and V.
    Picture(uint32_t layout, int width, int height, uint8_t luma, uint8_t cb, uint8_t cr)
        : y(std::size_t(width * height), luma), u(std::size_t(width * height / 4), cb),
          v(std::size_t(width * height / 4), cr)
    {
        frame.mediaType = MEDIA_KIND_VIDEO;
        frame.frameForm = FRAME_FORM_YUV;
        frame.yuv.layout = layout;
        frame.yuv.width = width;
        frame.yuv.height = height;
        frame.yuv.plane[0] = y.data();
        frame.yuv.stride[0] = width;
        // u.size() serves as the number of chroma pairs. 4800 pairs make 9600 bytes, and a row of
        // 80 pairs is 160 bytes long, hence a stride equal to the width. plane[2] stays null in
        // this layout.
        if (layout == YUV_LAYOUT_NV12) {
            for (std::size_t i = 0; i < u.size(); ++i) {
                uv.push_back(cb);
                uv.push_back(cr);
            }
            // Taken only after the loop, because push_back may move the buffer as it grows.
            frame.yuv.plane[1] = uv.data();
            frame.yuv.stride[1] = width;
        } else {
            frame.yuv.plane[1] = u.data();
            frame.yuv.plane[2] = v.data();
            frame.yuv.stride[1] = width / 2;
            frame.yuv.stride[2] = width / 2;
        }
    }
};

struct VideoPacket {
    std::vector<uint8_t> data;
    bool key = false;
    int64_t pts = 0;
};

// A null out means the call produced no packet, so nothing is added. The bytes are copied, which
// keeps earlier packets intact whatever the encoder does with its output buffer on the next call.
void collect(const MEDIA_FRAME* out, std::vector<VideoPacket>& packets)
{
    if (out) {
        packets.push_back({std::vector<uint8_t>(out->encoded.data, out->encoded.data + out->encoded.size),
                           out->encoded.keyFrame != 0, out->pts});
    }
}

// Accepts both Annex B forms, 00 00 00 01 and 00 00 01. The size checks also require at least one
// byte after the start code, so a bare start code fails.
bool startsWithStartCode(const std::vector<uint8_t>& data)
{
    return (data.size() > 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1) ||
           (data.size() > 3 && data[0] == 0 && data[1] == 0 && data[2] == 1);
}

struct Decoded {
    int frames = 0;
    int width = 0, height = 0;
    // -1 lies outside the range of a sample, so a run that decodes nothing cannot pass for black.
    int y = -1, u = -1, v = -1; // centre samples of the last frame
};

// Decodes all packets in order and reports the frame count plus the size and centre samples of the
// last frame. If the decoder does not open, the result keeps its defaults, with zero frames.
Decoded decodeH264(const std::vector<VideoPacket>& packets, const std::vector<uint8_t>& extradata)
{
    Decoded result;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    CodecContext context(avcodec_alloc_context3(codec));
    // The context takes ownership of extradata and frees it with itself, so it has to come from
    // the av_malloc family. libavcodec may read past the end, hence the zeroed padding, which
    // extradata_size leaves out.
    context->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, extradata.data(), extradata.size());
    context->extradata_size = int(extradata.size());
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return result;
    }
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    // Receives until the decoder wants more input or has ended. Each frame overwrites the samples
    // of the one before.
    const auto drain = [&] {
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            ++result.frames;
            result.width = frame->width;
            result.height = frame->height;
            // Rows are linesize bytes apart, which can be more than the width. At 160 x 120 this
            // reads luma row 60, column 80, and the chroma lines below read row 30, column 40.
            result.y = frame->data[0][(frame->height / 2) * frame->linesize[0] + frame->width / 2];
            result.u = frame->data[1][(frame->height / 4) * frame->linesize[1] + frame->width / 4];
            result.v = frame->data[2][(frame->height / 4) * frame->linesize[2] + frame->width / 4];
        }
    };
    for (const VideoPacket& p : packets) {
        av_new_packet(packet.get(), int(p.data.size()));
        std::memcpy(packet->data, p.data.data(), p.data.size());
        avcodec_send_packet(context.get(), packet.get());
        av_packet_unref(packet.get());
        drain();
    }
    // A null packet tells the decoder that input has ended, so the second drain gets the frames it
    // was still holding.
    avcodec_send_packet(context.get(), nullptr);
    drain();
    return result;
}

} // namespace

// The parameter is the YUV layout of the input pictures.
class SoftwareH264 : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SoftwareH264, EncodesFramesIntoDecodableAnnexBPackets)
{
    const auto block = videoBlock(160, 120, 30.0, CaptureQualityNormal);
    Encoder encoder(FourCC::C264, block.get());
    ASSERT_NE(encoder.handle, nullptr);
    ASSERT_NE(encoder.info->getSpsPps, nullptr);
    EXPECT_EQ(encoder.info->getExtradata, nullptr);

    // The parameter sets are known as soon as the encoder exists, without start codes.
    uint8_t* sps = nullptr;
    uint8_t* pps = nullptr;
    int32_t spsLength = 0, ppsLength = 0;
    ASSERT_EQ(encoder.info->getSpsPps(encoder.handle, &sps, &spsLength, &pps, &ppsLength), 0);
    ASSERT_TRUE(sps && pps);
    ASSERT_GE(spsLength, 1);
    ASSERT_GE(ppsLength, 1);
    // The low five bits of the first byte are the NAL unit type: 7 is a sequence parameter set, 8
    // a picture parameter set. A leading start code would give 0 here.
    EXPECT_EQ(sps[0] & 0x1F, 7);
    EXPECT_EQ(pps[0] & 0x1F, 8);

    std::vector<VideoPacket> packets;
    for (int i = 0; i < 10; ++i) {
        // Luma climbs from 40 to 175 so that the last frame can be told from the others. U and V
        // differ, so swapped chroma would show up after decoding.
        Picture picture(GetParam(), 160, 120, uint8_t(40 + 15 * i), 90, 170);
        // Times are in 100 ns units: 10000000 / 30 is 333333 for one frame at 30 fps.
        picture.frame.pts = int64_t(i) * 333333;
        MEDIA_FRAME* out = nullptr;
        ASSERT_EQ(encoder.info->encode(encoder.handle, &picture.frame, &out, nullptr), 0);
        collect(out, packets);
    }
    // The flush marker drains whatever is still inside.
    Picture marker(GetParam(), 160, 120, 0, 0, 0);
    // The duration is what makes this frame a marker. Its picture must not come out as an eleventh
    // packet.
    marker.frame.duration = kEncoderFlushDuration;
    // Each call hands back at most one packet, so the marker is sent until out stays null. The
    // limit of 99 ends the loop if that never happens.
    for (int pass = 0; pass < 99; ++pass) {
        MEDIA_FRAME* out = nullptr;
        ASSERT_EQ(encoder.info->encode(encoder.handle, &marker.frame, &out, nullptr), 0);
        if (!out) {
            break;
        }
        collect(out, packets);
    }

    ASSERT_EQ(packets.size(), 10u);
    EXPECT_TRUE(packets[0].key);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_TRUE(startsWithStartCode(packets[i].data)) << i;
        EXPECT_EQ(packets[i].pts, int64_t(i) * 333333) << "packets in input order";
    }

    // getSpsPps returns the sets bare, so a start code is put before each to form Annex B
    // extradata. The pointers were fetched before encoding and must still be valid here.
    std::vector<uint8_t> extradata{0, 0, 0, 1};
    extradata.insert(extradata.end(), sps, sps + spsLength);
    extradata.insert(extradata.end(), {0, 0, 0, 1});
    extradata.insert(extradata.end(), pps, pps + ppsLength);
    const Decoded decoded = decodeH264(packets, extradata);
    EXPECT_EQ(decoded.frames, 10);
    EXPECT_EQ(decoded.width, 160);
    EXPECT_EQ(decoded.height, 120);
    // The last frame has luma 40 + 15 * 9 = 175. The margin of 4 allows for lossy coding.
    EXPECT_NEAR(decoded.y, 40 + 15 * 9, 4);
    EXPECT_NEAR(decoded.u, 90, 4);
    EXPECT_NEAR(decoded.v, 170, 4);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SoftwareH264,
                         ::testing::Values(uint32_t(YUV_LAYOUT_YV12), uint32_t(YUV_LAYOUT_NV12)));

TEST(SoftwareH264Refusals, UnusableSizesAndFrames)
{
    // A zero width, an odd width and a negative height must each make create return null.
    for (const auto& [width, height] : {std::pair{0, 120}, std::pair{161, 120}, std::pair{160, -2}}) {
        const auto block = videoBlock(width, height, 30.0, 0);
        Encoder encoder(FourCC::C264, block.get());
        EXPECT_EQ(encoder.handle, nullptr) << width << " x " << height;
    }
    const auto block = videoBlock(160, 120, 30.0, CaptureQualityHigher);
    Encoder encoder(FourCC::C264, block.get());
    ASSERT_NE(encoder.handle, nullptr);
    Picture other(YUV_LAYOUT_YV12, 320, 240, 16, 128, 128);
    // Starting from a non-null dummy proves that a failing encode resets out itself.
    MEDIA_FRAME* out = reinterpret_cast<MEDIA_FRAME*>(0x1);
    EXPECT_LT(encoder.info->encode(encoder.handle, &other.frame, &out, nullptr), 0) << "another size";
    EXPECT_EQ(out, nullptr);
    Picture rgb(YUV_LAYOUT_YV12, 160, 120, 16, 128, 128);
    // Size and planes match the encoder, so the frame form alone is the reason for refusal.
    rgb.frame.frameForm = FRAME_FORM_RGB;
    EXPECT_LT(encoder.info->encode(encoder.handle, &rgb.frame, &out, nullptr), 0) << "not planar YUV";
}

TEST(EncoderTable, HardwareEncodersAreListedButNeverOpen)
{
    const auto block = videoBlock(1920, 1080, 30.0, 0);
    for (const char* code : {"VTHW", "VT64", "E264", "I264", "N264", "AAVC", "CAMF", "IXBX"}) {
        uint32_t codec;
        std::memcpy(&codec, code, 4);
        const EncoderInfo* info = FindEncoderInfo(codec);
        ASSERT_NE(info, nullptr) << code;
        EXPECT_EQ(info->codec, codec);
        // create is called directly, as a null result leaves nothing to destroy.
        EXPECT_EQ(info->create(codec, block.get()), nullptr) << code;
    }
    // No encoder at all: pass-through, JPEG and unencoded codecs, and unknown codes.
    for (const char* code : {"MJPG", "FJPG", "UREG", "CVTB", "HWEC", "c264", "mice"}) {
        uint32_t codec;
        std::memcpy(&codec, code, 4);
        EXPECT_EQ(FindEncoderInfo(codec), nullptr) << code;
    }
}

TEST(EncoderTable, PcmHasNoEncodeOperation)
{
    const auto block = audioBlock(FourCC::PCM, 44100, 2);
    Encoder encoder(FourCC::PCM, block.get());
    ASSERT_NE(encoder.handle, nullptr);
    // The handle exists although encode is null, so callers must test the operation itself and not
    // just the handle.
    EXPECT_EQ(encoder.info->encode, nullptr);
    EXPECT_EQ(encoder.info->getExtradata, nullptr);
    EXPECT_EQ(encoder.info->getSpsPps, nullptr);
}

class AudioEncoders : public ::testing::TestWithParam<uint32_t> {};

TEST_P(AudioEncoders, EncodeOneSecondIntoDecodablePackets)
{
    const uint32_t codec = GetParam();
    const auto block = audioBlock(codec, 44100, 2);
    Encoder encoder(codec, block.get());
    ASSERT_NE(encoder.handle, nullptr);
    ASSERT_NE(encoder.info->encode, nullptr);

    uint8_t* config = nullptr;
    // Stays 0 when a codec has no configuration to report, and the decoder setup below then skips
    // extradata.
    int32_t configLength = 0;
    ASSERT_NE(encoder.info->getExtradata, nullptr);
    ASSERT_EQ(encoder.info->getExtradata(encoder.handle, &config, &configLength), 0);
    if (codec == FourCC::AAC) {
        // AudioSpecificConfig: AAC LC, 44100 Hz, two channels (an extension may follow).
        ASSERT_GE(configLength, 2);
        // In bits, 0x12 0x10 starts 00010 0100 0010: object type 2 (AAC LC), frequency index 4
        // (44100 Hz), channel configuration 2.
        EXPECT_EQ(config[0], 0x12);
        EXPECT_EQ(config[1], 0x10);
    }

    // One second of a 440 Hz tone in 10 ms frames of 16-bit interleaved samples.
    std::vector<std::vector<uint8_t>> packets;
    int64_t durationWritten = 0;
    // sizes[0] is the packet count and the lengths follow it. With sizes {2, 300, 310}, the data
    // splits at 300 and audio.size must be 610. A failed ASSERT leaves only this lambda, not the
    // test.
    const auto take = [&](MEDIA_FRAME* out, int* sizes) {
        if (!out) {
            EXPECT_EQ(sizes, nullptr);
            return;
        }
        ASSERT_NE(sizes, nullptr);
        ASSERT_GT(sizes[0], 0);
        EXPECT_EQ(out->mediaType, uint32_t(MEDIA_KIND_AUDIO));
        int offset = 0;
        for (int i = 1; i <= sizes[0]; ++i) {
            packets.emplace_back(out->audio.data + offset, out->audio.data + offset + sizes[i]);
            offset += sizes[i];
        }
        EXPECT_EQ(offset, out->audio.size) << "the sizes cover the data exactly";
        durationWritten += out->duration;
    };
    std::vector<int16_t> samples(441 * 2);
    for (int f = 0; f < 100; ++f) {
        for (int s = 0; s < 441; ++s) {
            // The phase runs on f * 441 + s, so the tone continues without a jump between frames.
            const auto value = int16_t(8000 * std::sin(2 * M_PI * 440 * (f * 441 + s) / 44100.0));
            samples[std::size_t(2 * s)] = value;
            samples[std::size_t(2 * s + 1)] = value;
        }
        MEDIA_FRAME frame{};
        frame.mediaType = MEDIA_KIND_AUDIO;
        frame.sampleRate = 44100;
        frame.channels = 2;
        frame.audio.bitsPerSample = 16;
        frame.audio.data = reinterpret_cast<uint8_t*>(samples.data());
        // The size is in bytes: 882 samples of two bytes make 1764.
        frame.audio.size = int32_t(samples.size() * 2);
        frame.duration = 100000;
        MEDIA_FRAME* out = nullptr;
        int* sizes = nullptr;
        ASSERT_EQ(encoder.info->encode(encoder.handle, &frame, &out, &sizes), 0);
        take(out, sizes);
    }
    MEDIA_FRAME* out = nullptr;
    int* sizes = nullptr;
    // A null frame flushes the audio encoder. One call is enough here, since a single output can
    // carry several packets.
    ASSERT_EQ(encoder.info->encode(encoder.handle, nullptr, &out, &sizes), 0);
    take(out, sizes);
    // An AAC packet holds 1024 samples per channel and an MP3 one 1152, so one second needs about
    // 44 or 39 packets. The bound of 30 leaves room.
    ASSERT_GT(packets.size(), 30u);
    EXPECT_GE(durationWritten, 10000000) << "at least the second that went in, in 100 ns";

    const AVCodec* decoder = avcodec_find_decoder(codec == FourCC::AAC ? AV_CODEC_ID_AAC : AV_CODEC_ID_MP3);
    CodecContext context(avcodec_alloc_context3(decoder));
    if (configLength > 0) {
        context->extradata =
            static_cast<uint8_t*>(av_mallocz(std::size_t(configLength) + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(context->extradata, config, std::size_t(configLength));
        context->extradata_size = configLength;
    }
    ASSERT_EQ(avcodec_open2(context.get(), decoder, nullptr), 0);
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    int64_t decodedSamples = 0;
    int channels = 0;
    for (const std::vector<uint8_t>& data : packets) {
        av_new_packet(packet.get(), int(data.size()));
        std::memcpy(packet->data, data.data(), data.size());
        ASSERT_EQ(avcodec_send_packet(context.get(), packet.get()), 0);
        av_packet_unref(packet.get());
        // nb_samples counts per channel, so the total compares directly with the 44100 sample
        // pairs that went in.
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            decodedSamples += frame->nb_samples;
            channels = frame->ch_layout.nb_channels;
        }
    }
    EXPECT_EQ(channels, 2);
    EXPECT_GE(decodedSamples, 44100);
}

INSTANTIATE_TEST_SUITE_P(Codecs, AudioEncoders, ::testing::Values(FourCC::AAC, FourCC::MP3),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // Test names must be unique within the suite, so a further codec
                             // needs its own name here, and its own decoder in the test body.
                             return info.param == FourCC::AAC ? "AAC" : "MP3";
                         });
