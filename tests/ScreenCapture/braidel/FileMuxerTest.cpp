// The muxer as the capture engine drives it: streams, packets, options and the finished file.

#include "MediaReadBack.h"
#include "MuxerDriver.h"
#include "support/FullFileSystem.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/channel_layout.h>
}

namespace {

bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

} // namespace

// The refused codec comes first on purpose: the next stream still gets 256, so a refusal uses up
// no id. Three streams of different kinds and 253 markers then fill the 256 places, and the one
// after them fails without handing out a stream.
TEST(FileMuxer, EventStreamsTakeIdsFrom256AndAStreamBeyond256IsRefused)
{
    Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, testPath("events.mp4"));
    NewStream refused = newStream(muxer.get(), eventSetting(MakeFourCC("keyx")));
    EXPECT_EQ(refused.result, E_FAIL);
    EXPECT_EQ(refused.stream.get(), nullptr);

    const uint32_t kinds[] = {FourCC::Keyboard, FourCC::Mouse, FourCC::Marker};
    for (int i = 0; i < 3; ++i) {
        NewStream made = newStream(muxer.get(), eventSetting(kinds[i]));
        ASSERT_EQ(made.result, S_OK);
        EXPECT_EQ(made.id(), 256 + i);
    }
    for (int i = 3; i < 256; ++i) {
        ASSERT_EQ(newStream(muxer.get(), eventSetting(FourCC::Marker)).result, S_OK) << i;
    }
    NewStream beyond = newStream(muxer.get(), eventSetting(FourCC::Marker));
    EXPECT_EQ(beyond.result, E_FAIL);
    EXPECT_EQ(beyond.stream.get(), nullptr);
}

// The first number of a size list is the count of packets and the rest are their sizes in bytes,
// laid end to end in the frame's data. With {2, 100, 200} the second packet starts at offset 100.
TEST(FileMuxer, AudioFramesSplitByTheirSizeListAndStampedFromTheSampleCount)
{
    struct Case {
        const char* name;
        std::vector<int> sizes; // empty: no list
        int frameBytes;
        std::vector<std::pair<int, int>> packets; // size, offset
    };
    // In the empty-packet case the 50 bytes come out as the second packet, stamped one step after
    // the first, so the skipped entry takes no time. In the last case 100 + 500 passes the 300
    // bytes given, and the packet that does not fit is dropped whole, not shortened.
    const Case cases[] = {
        {"two packets", {2, 100, 200}, 300, {{100, 0}, {200, 100}}},
        {"no list: one packet", {}, 300, {{300, 0}}},
        {"a count of 0 queues nothing", {0}, 300, {}},
        {"an empty packet is skipped", {3, 100, 0, 50}, 300, {{100, 0}, {50, 100}}},
        {"a list beyond the data stops there", {2, 100, 500}, 300, {{100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testPath("audio.mp4");
        Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
        _EncoderExtradata config = singleExtradata(aacConfig(), VAVStreamTypeNone);
        NewStream audio = newStream(muxer.get(), audioSetting(FourCC::AAC, 48000, 2), &config);
        ASSERT_EQ(audio.result, S_OK);
        ASSERT_EQ(audio.id(), 0);
        ASSERT_EQ(muxer->Open(), S_OK);
        std::vector<uint8_t> data = patternBytes(std::size_t(c.frameBytes), 7);
        MEDIA_FRAME frame = dataFrame(MEDIA_KIND_AUDIO, data, 0);
        // The case is const, so a copy is needed to get a non-const pointer. An empty vector
        // stands for a missing list and is passed as null.
        std::vector<int> sizes = c.sizes;
        audio.stream->WriteFrame(&frame, sizes.empty() ? nullptr : sizes.data());
        ASSERT_EQ(muxer->Close(), S_OK);

        bool opened = false;
        const std::vector<ReadPacket> packets = readMediaPackets(path, &opened);
        ASSERT_TRUE(opened);
        ASSERT_EQ(packets.size(), c.packets.size());
        for (std::size_t i = 0; i < packets.size(); ++i) {
            const auto [size, offset] = c.packets[i];
            EXPECT_EQ(packets[i].data, std::vector<uint8_t>(data.begin() + offset, data.begin() + offset + size));
            // Each packet advances the clock by 1024 samples, so at 48 kHz the second one is
            // expected at about 0.02133 s.
            EXPECT_NEAR(packets[i].ptsSeconds, double(i) * 1024 / 48000, 1e-6);
        }
        std::remove(path.c_str());
    }
}

// The option depends on the codec of the video stream alone: the format is the same in the three
// cases, and the H.264 and MJPEG streams must leave the options empty.
TEST(FileMuxer, MovFlagsArePassedOnlyWithAnUnencodedVideoStream)
{
    using Options = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        uint32_t codec;
        Options options;
    };
    const Case cases[] = {
        {FourCC::UREG, Options{{"movflags", "512"}}},
        {FourCC::C264, Options{}},
        {FourCC::MJPG, Options{}},
    };
    for (const Case& c : cases) {
        const std::string path = testPath("flags.mov");
        Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
        ASSERT_EQ(newStream(muxer.get(), videoSetting(c.codec, 30, 320, 240)).id(), 0);
        EXPECT_EQ(muxer->HeaderOptions(), c.options);
        // The header takes the options.
        EXPECT_EQ(muxer->Open(), S_OK);
        EXPECT_EQ(muxer->Close(), S_OK);
    }
}

// Up to six channels the mask has one bit set per channel, for example 0x607 for five. Seven and
// eight channels fall back to the stereo mask 0x3. The parameters are read straight from the
// stream, so the muxer is never opened here.
TEST(FileMuxer, Mp3StreamsTakeTheLayoutOfTheirChannelCount)
{
    const std::pair<int, uint64_t> cases[] = {{1, 0x4},   {2, 0x3},   {3, 0x103}, {4, 0x107},
                                              {5, 0x607}, {6, 0x707}, {7, 0x3},   {8, 0x3}};
    for (const auto& [channels, mask] : cases) {
        Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::MP3, testPath("layout.mp3"));
        ASSERT_EQ(newStream(muxer.get(), audioSetting(FourCC::MP3, 44100, channels)).id(), 0);
        const AVCodecParameters* parameters = muxer->StreamParameters(0);
        ASSERT_TRUE(parameters);
        EXPECT_EQ(parameters->codec_id, AV_CODEC_ID_MP3);
        EXPECT_EQ(parameters->ch_layout.order, AV_CHANNEL_ORDER_NATIVE);
        EXPECT_EQ(parameters->ch_layout.u.mask, mask) << channels << " channels";
        EXPECT_EQ(parameters->sample_rate, 44100);
    }
}

// An id of -1 comes from a stream object that was handed out but has no place in the file; a
// missing object would give -2. The video stream made afterwards gets 0, so the two failures take
// no index, and its packet is the one found in the file.
TEST(FileMuxer, StreamsThatCannotBeDescribedGetIdMinusOneAndLeaveTheFileWritable)
{
    const std::string path = testPath("partial.mp4");
    Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
    // "PCM " has no codec in the table; a video stream without a size cannot be described.
    EXPECT_EQ(newStream(muxer.get(), audioSetting(FourCC::PCM, 48000, 2)).id(), -1);
    EXPECT_EQ(newStream(muxer.get(), videoSetting(FourCC::C264, 30, 0, 0)).id(), -1);
    NewStream video = newStream(muxer.get(), videoSetting(FourCC::MJPG, 30, 160, 120));
    EXPECT_EQ(video.id(), 0);
    ASSERT_EQ(muxer->Open(), S_OK);
    std::vector<uint8_t> jpeg = patternBytes(64);
    MEDIA_FRAME frame = dataFrame(MEDIA_KIND_VIDEO, jpeg, 0);
    video.stream->WriteFrame(&frame, nullptr);
    ASSERT_EQ(muxer->Close(), S_OK);
    bool opened = false;
    EXPECT_EQ(readMediaPackets(path, &opened).size(), 1u);
    EXPECT_TRUE(opened);
}

// No output format belongs to this code, so there is no context to add media streams to. An event
// stream is accepted all the same, since it needs none. Open then fails before a file is created.
TEST(FileMuxer, WithoutAnOutputContextMediaStreamsAndOpenAreRefused)
{
    Ref<CFFCaptureMuxer> muxer = makeMuxer(MakeFourCC("CAVI"), testPath("none.avi"));
    EXPECT_EQ(newStream(muxer.get(), videoSetting(FourCC::C264, 30, 320, 240)).result, E_FAIL);
    EXPECT_EQ(newStream(muxer.get(), audioSetting(FourCC::AAC, 48000, 2)).result, E_FAIL);
    EXPECT_EQ(newStream(muxer.get(), eventSetting(FourCC::Keyboard)).result, S_OK);
    EXPECT_EQ(muxer->Open(), E_FAIL);
    EXPECT_FALSE(exists(testPath("none.avi")));
}

// "/tmp/" and 506 letters make 511 characters, the longest path accepted; one more is refused.
TEST(FileMuxer, LongPathsAreRefusedNotCut)
{
    Ref<CFFCaptureMuxer> muxer = makeRef<CFFCaptureMuxer>();
    std::wstring longest = L"/tmp/" + std::wstring(506, L'a');
    ASSERT_EQ(longest.size(), 511u);
    EXPECT_EQ(muxer->SetOutputFile(longest.data()), S_OK);
    std::wstring tooLong = longest + L"b";
    EXPECT_EQ(muxer->SetOutputFile(tooLong.data()), E_FAIL);
    EXPECT_EQ(muxer->SetOutputFile(nullptr), E_FAIL);
    // A refused path leaves none: Open has nothing to create.
    muxer->SetOutputFormat(FourCC::CMP4);
    // The long path was accepted earlier, so a failing Open shows that the later refusals cleared
    // it and did not leave it in use.
    muxer->ConfigSetting();
    EXPECT_EQ(muxer->Open(), E_FAIL);
}

// The stream itself is accepted with id 0; the refusal comes when the header is written. By then
// the output file may exist, hence the check that it is gone. Close after a failed Open still
// reports success.
TEST(FileMuxer, AHeaderTheFormatRefusesFailsOpenAndRemovesTheNewFile)
{
    // The MP3 muxer takes no video stream.
    const std::string path = testPath("refused.mp3");
    Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::MP3, path);
    ASSERT_EQ(newStream(muxer.get(), videoSetting(FourCC::MJPG, 30, 160, 120)).id(), 0);
    EXPECT_EQ(muxer->Open(), E_FAIL);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(muxer->Close(), S_OK);
}

// Needs a small file system of its own, and is skipped where none can be mounted. It is filled
// after Open has succeeded, so the failure comes from the frames and the end of the file, not from
// creating it.
TEST(FileMuxer, AFullDiskMakesCloseFail)
{
    FullFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.reason().toStdString();
    }
    const std::string path = disk.path().toStdString() + "/full.mp4";
    Ref<CFFCaptureMuxer> muxer = makeMuxer(FourCC::CMP4, path);
    NewStream video = newStream(muxer.get(), videoSetting(FourCC::MJPG, 30, 160, 120));
    ASSERT_EQ(video.id(), 0);
    ASSERT_EQ(muxer->Open(), S_OK);
    // The disk fills up while recording.
    ASSERT_TRUE(disk.fill());
    // Eight frames of 64 KiB are 512 KiB in all. The results of WriteFrame are ignored because the
    // error has to show up in Close.
    std::vector<uint8_t> jpeg = patternBytes(64 * 1024);
    for (int i = 0; i < 8; ++i) {
        MEDIA_FRAME frame = dataFrame(MEDIA_KIND_VIDEO, jpeg, int64_t(i) * 333333);
        video.stream->WriteFrame(&frame, nullptr);
    }
    EXPECT_EQ(muxer->Close(), E_FAIL);
}
