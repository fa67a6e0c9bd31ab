// A whole recording through the shipped libraries: synthetic video, sound, keys and mouse into an
// MP4 that plays, whose appended event block the tests' own reader parses.

#include "../braidel/CptfReader.h"
#include "../parvane/ConverterFixtures.h"
#include "AudioDoubles.h"
#include "EngineDriver.h"
#include "EventDoubles.h"

#include "libfendra/FendraClock.h"

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// Stages run in a fixed order: set up the engine, record with a pause, stop, check the file, then
// convert it twice. Later stages compare against the key packets read from the first file, so they
// depend on the earlier ones.
TEST(RecordingEndToEnd, VideoSoundKeysAndMouseWithAPauseMakeAPlayableFileWithItsEvents)
{
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    ASSERT_TRUE(engine.get());
    MessageLog log;
    engine->SetCaptureCallback(&MessageLog::callback, &log);
    const std::string path = testPath("recording.mp4");
    // SetOutputFile is given a writable wide string, hence a named local whose data() is not
    // const.
    std::wstring wide = wideOf(path);
    ASSERT_EQ(engine->SetOutputFile(wide.data(), FourCC::CMP4), S_OK);

    TestVideoSource::Config videoConfig;
    videoConfig.fourcc = fourccOf("ARGB"); // BGRA bytes
    videoConfig.width = 320;
    videoConfig.height = 240;
    Ref<TestVideoSource> video = makeRef<TestVideoSource>(videoConfig);
    TestAudioSource::Config audioConfig;
    audioConfig.sampleRate = 44100;
    audioConfig.channels = 2;
    audioConfig.frequency = 440;
    audioConfig.realTime = true;
    // Device stamps: on the capture clock, as the mixer gives them.
    audioConfig.firstStamp = int64_t(GetTimeNS() / 100);
    Ref<TestAudioSource> audio = makeRef<TestAudioSource>(audioConfig);
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    Ref<TestRecordSource> mouse = makeRef<TestRecordSource>(FourCC::Mouse);

    _CaptureStreamSetting videoCapture = captureSetting(videoSetting(FourCC::C264, 30, 320, 240));
    videoCapture.encodeSetting.videoBitRate = 1000000;
    _CaptureStreamSetting sound = audioCapture(FourCC::AAC);
    // One event setting serves both the key and the mouse stream; the sources themselves differ in
    // FourCC.
    _CaptureStreamSetting event = eventCapture();
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &videoCapture), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(audio->asUnknown(), &sound), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(mouse.get()), &event), S_OK);
    ASSERT_EQ(engine->Start(), S_OK);

    // 1 s recording, 1 s paused, 1 s recording; a key about every 100 ms while recording, and the
    // last one just before Stop.
    int key = 0;
    // Each round pushes one key and one mouse record and then sleeps 100 ms, so record(1000) makes
    // ten rounds, and the two calls bring `key` to 20.
    auto record = [&](int ms) {
        for (int elapsed = 0; elapsed < ms; elapsed += 100) {
            // The counter goes low byte first, which gives each key record a different payload.
            keys->push({uint8_t(key), uint8_t(key >> 8), 0x4B});
            ++key;
            mouse->push(mouseRecord(64, key % 3));
            sleepMs(100);
        }
    };
    record(1000);
    ASSERT_EQ(engine->Pause(), S_OK);
    sleepMs(1000);
    ASSERT_EQ(engine->Resume(), S_OK);
    record(1000);
    // A payload the counter never produces here, so finding it at the end proves that the very
    // last record reached the file.
    const std::vector<uint8_t> lastKey = {0xFF, 0xEE, 0x4B};
    keys->push(lastKey);
    // The last key makes key + 1 = 21 pushes. Without this wait, Stop could come before the
    // source's last record is taken, and the payload checks below would depend on timing.
    ASSERT_TRUE(keys->waitUntilTaken(key + 1));
    ASSERT_EQ(engine->Stop(), S_OK);
    // Drops the test's reference before the file is opened by other tools.
    engine.reset();

    int status = 0;
    const std::string probe = runCommand(
        "ffprobe -v error -show_entries stream=codec_name:format=duration -of default=nw=1 '" + path + "'", &status);
    ASSERT_EQ(status, 0) << probe;
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=aac"), std::string::npos) << probe;
    const std::size_t at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    // "duration=" is nine characters long, so the number starts at at + 9; stod stops at the line
    // end.
    const double duration = std::stod(probe.substr(at + 9));
    // The pause is cut out: about 2 s of the 3.
    EXPECT_GT(duration, 1.5) << probe;
    // A pause left in the file would give about 3 s and fail here, while a lost half would give
    // about 1 s and fail above.
    EXPECT_LT(duration, 2.7) << probe;

    // Every frame decodes.
    const std::string decoded = runCommand("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1", &status);
    EXPECT_EQ(status, 0) << decoded;
    // Error output is merged into the text, so a decoding complaint fails the test even if ffmpeg
    // exits with 0.
    EXPECT_EQ(decoded, "");

    const std::optional<CptfBlock> block = readCptfOfMedia(path);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->eventStreams.size(), 2u);
    EXPECT_EQ(block->eventStreams[0].fourcc, FourCC::Keyboard);
    EXPECT_EQ(block->eventStreams[1].fourcc, FourCC::Mouse);
    // Four streams are video, sound, keys and mouse; the event streams are counted in this list
    // too.
    EXPECT_EQ(block->streams.size(), 4u);
    std::vector<CptfBlock::Packet> keyPackets;
    int mousePackets = 0;
    // Packets of the different streams share one list and are told apart by stream id only.
    for (const CptfBlock::Packet& packet : block->packets) {
        if (packet.streamId == block->eventStreams[0].id) {
            keyPackets.push_back(packet);
        } else if (packet.streamId == block->eventStreams[1].id) {
            ++mousePackets;
        }
    }
    ASSERT_FALSE(keyPackets.empty());
    EXPECT_GT(mousePackets, 0);
    EXPECT_EQ(keyPackets.back().payload, lastKey);
    for (std::size_t i = 1; i < keyPackets.size(); ++i) {
        // Equal stamps are allowed; only going backwards is an error.
        EXPECT_GE(keyPackets[i].pts, keyPackets[i - 1].pts) << i;
    }
    // Stamps in 100 ns on the recording's time line, the pause cut out.
    EXPECT_LT(keyPackets.back().pts, 28000000);
    // In 100 ns units the limits are 1.5 s and 2.8 s. The last key comes after about 2 s of
    // recording, or about 3 s had the pause been counted.
    EXPECT_GT(keyPackets.back().pts, 15000000);

    // Elapsed times about once a second, all on one thread that is not the driver's.
    const std::vector<MessageLog::Message> messages = log.messages();
    ASSERT_GE(messages.size(), 2u);
    // The upper limit leaves room for slow machines but catches a message per frame.
    EXPECT_LE(messages.size(), 5u);
    std::set<std::thread::id> threads;
    for (const MessageLog::Message& message : messages) {
        EXPECT_EQ(message.code, CAPTURE_CALLBACK_ELAPSED);
        threads.insert(message.thread);
    }
    EXPECT_EQ(threads.size(), 1u);
    // The callback must not run on the thread that drives the engine, which is the one running
    // this test.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);

    // The recording becomes the final file without re-encoding: video, sound and the keys kept;
    // the events only in an MP4.
    const std::string finalMp4 = testPath("final.mp4");
    const std::vector<ConversionLog::Call> calls = convert(path, finalMp4, {0, 1, 256});
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().code, 4u);
    const std::string finalProbe =
        runCommand("ffprobe -v error -show_entries stream=codec_name -of default=nw=1 '" + finalMp4 + "'", &status);
    // Comparing the whole text fixes the order as well: video first, then sound, and no further
    // stream that ffprobe names.
    EXPECT_EQ(finalProbe, "codec_name=h264\ncodec_name=aac\n");
    const std::optional<CptfBlock> finalBlock = readCptfOfMedia(finalMp4);
    ASSERT_TRUE(finalBlock);
    ASSERT_EQ(finalBlock->eventStreams.size(), 1u);
    EXPECT_EQ(finalBlock->eventStreams[0].fourcc, FourCC::Keyboard);
    // One fewer than in the recording: the mouse stream is gone.
    EXPECT_EQ(finalBlock->streams.size(), 3u);
    // With the mouse left out, the packets that remain must match the recorded key packets in
    // number, so no key was lost or doubled.
    ASSERT_EQ(finalBlock->packets.size(), keyPackets.size());
    EXPECT_EQ(finalBlock->packets.back().payload, lastKey);

    const std::string finalMkv = testPath("final.mkv");
    const std::vector<ConversionLog::Call> mkvCalls = convert(path, finalMkv, {0, 1, 256});
    ASSERT_FALSE(mkvCalls.empty());
    EXPECT_EQ(mkvCalls.back().code, 4u);
    const std::vector<uint8_t> mkv = readFileBytes(finalMkv);
    // The string is built from a pair of iterators, so zero bytes in the file do not end the
    // search early.
    EXPECT_EQ(std::string(mkv.begin(), mkv.end()).find("CPTF"), std::string::npos);
    EXPECT_EQ(
        runCommand("ffprobe -v error -show_entries stream=codec_name -of default=nw=1 '" + finalMkv + "'", &status),
        "codec_name=h264\ncodec_name=aac\n");
}
