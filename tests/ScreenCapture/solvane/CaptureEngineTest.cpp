// The capture engine of the shipped libsolvane.so, driven as an outside caller drives it, over
// synthetic sources: how it builds its chains, starts, reports and stops.

#include "../braidel/CptfReader.h"
#include "../braidel/MediaReadBack.h"
#include "AudioDoubles.h"
#include "EngineDriver.h"
#include "EventDoubles.h"

#include "ComSupport/tagRECT.h"
#include "libfendra/FendraClock.h"
#include "support/FullFileSystem.h"

#include <sys/stat.h>

#include <chrono>
#include <map>
#include <thread>

#include <gtest/gtest.h>

namespace {

// stat succeeds for an empty file too, so this tells presence only, not content. Any stat failure,
// a missing folder included, reads as "not there".
bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Returns the settings by value, so a test can change its own copy (frame count, fourcc, size,
// failStart) before it builds the source from it. Without an argument the kind is 0.
TestVideoSource::Config yv12Source(int32_t kind = 0)
{
    TestVideoSource::Config config;
    config.fourcc = fourccOf("YV12");
    config.width = 160;
    config.height = 120;
    config.kind = kind;
    return config;
}

} // namespace

TEST(CaptureEngine, StartWithoutAStreamFailsAndWritesNothing)
{
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    ASSERT_TRUE(engine.get());
    const std::string path = testPath("empty.mp4");
    // The string is a named, non-const local because data() then gives a writable pointer; on a
    // const string it would point to const characters.
    std::wstring wide = wideOf(path);
    ASSERT_EQ(engine->SetOutputFile(wide.data(), FourCC::CMP4), S_OK);
    // The path was accepted just above, so the missing stream is what is left to make Start fail.
    // Stop is then expected to succeed on an engine that never ran.
    EXPECT_EQ(engine->Start(), E_FAIL);
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(engine->Stop(), S_OK);
}

// The source records every control it receives, and the checks run straight after
// AddCaptureStream, without a Start: the settings must reach the source while the chain is built.
TEST(CaptureEngine, VideoCropIsMadeEvenUnlessKeptOddAndControlsGoToSourcesThatTakeThem)
{
    struct Case {
        const char* name;
        tagRECT crop;
        int32_t keepOdd;
        // Right and bottom are inclusive here. {0, 0, 1280, 720} is 1281 by 721 and becomes 1280
        // by 720, so both far edges drop by one. {11, 20, 301, 200} is 291 by 181 and becomes 290
        // by 180; left and top never move. An edge of 0 stays 0 and must not turn into -1.
        tagRECT sent;
    };
    const Case cases[] = {
        {"even width kept", {0, 0, 1279, 719}, 0, {0, 0, 1279, 719}},
        {"odd width made even", {0, 0, 1280, 720}, 0, {0, 0, 1279, 719}},
        {"odd width kept on request", {0, 0, 1280, 720}, 1, {0, 0, 1280, 720}},
        {"offset rectangle", {11, 20, 301, 200}, 0, {11, 20, 300, 199}},
        {"empty right and bottom stay", {0, 0, 0, 0}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared first: the engine's Stop still controls the source when the engine goes.
        std::map<int, int> codes;
        // Starts at -1 because the last case expects all zeros; zeros here would let that case
        // pass even if no crop were ever sent.
        tagRECT sent{-1, -1, -1, -1};
        double rate = 0;
        float scale = 0;
        uint32_t fourcc = 0;
        Ref<ICaptureEngineEx> engine = createShippedEngine();
        Ref<TestVideoSource> source = makeRef<TestVideoSource>(yv12Source(1));
        // The type behind the void pointer depends on the code, so each branch needs its own cast:
        // rectangle, double, float or 32-bit code. A new branch must use the type that the control
        // carries. The lambda writes to the locals above by reference, so they must outlive the
        // last control call.
        source->onControl = [&](int code, void* value) {
            ++codes[code];
            if (code == CAPTURE_CONTROL_CROP_RECT) {
                sent = *static_cast<tagRECT*>(value);
            } else if (code == CAPTURE_CONTROL_FRAME_RATE) {
                rate = *static_cast<double*>(value);
            } else if (code == CAPTURE_CONTROL_SCALE_FACTOR) {
                scale = *static_cast<float*>(value);
            } else if (code == CAPTURE_CONTROL_OUTPUT_FOURCC) {
                fourcc = *static_cast<uint32_t*>(value);
            }
        };
        _CaptureStreamSetting setting = captureSetting(videoSetting(FourCC::C264, 25));
        setting.cropRect = c.crop;
        setting.keepOddSize = c.keepOdd;
        setting.scaleFactor = 1.5f;
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(source.get()), &setting), S_OK);
        EXPECT_EQ(sent.left, c.sent.left);
        EXPECT_EQ(sent.top, c.sent.top);
        EXPECT_EQ(sent.right, c.sent.right);
        EXPECT_EQ(sent.bottom, c.sent.bottom);
        // The 25 given to videoSetting arrives as a double, and the requested output fourcc equals
        // the source's own YV12. Exact comparison is fine because 25 and 1.5 have exact binary
        // forms.
        EXPECT_EQ(rate, 25.0);
        EXPECT_EQ(scale, 1.5f);
        EXPECT_EQ(fourcc, FourCC::YV12);
        // A screen source (kind 1) is told its display.
        EXPECT_EQ(codes[CAPTURE_CONTROL_DISPLAY_INDEX], 1);
    }
}

// The scale factor is set although the source cannot take it: the stream must still be added, and
// the setting is passed over without an error.
TEST(CaptureEngine, ASourceWithoutAControlInterfaceIsAddedWithoutControls)
{
    int controls = 0;
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    TestVideoSource::Config config = yv12Source();
    config.controllable = false;
    Ref<TestVideoSource> source = makeRef<TestVideoSource>(config);
    source->onControl = [&](int, void*) { ++controls; };
    _CaptureStreamSetting setting = captureSetting(videoSetting(FourCC::C264, 30));
    setting.scaleFactor = 1.5f;
    EXPECT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(source.get()), &setting), S_OK);
    EXPECT_EQ(controls, 0);
}

// Three refusals come first: a null stream, a source with a fourcc the engine does not know, and a
// known source with encode type 5. The 256 additions that follow must all succeed, so a refused
// stream may not use up a place.
TEST(CaptureEngine, RefusesWhatItCannotChainAndTheStreamBeyond256)
{
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    _CaptureStreamSetting event = eventCapture();
    EXPECT_EQ(engine->AddCaptureStream(nullptr, &event), E_FAIL);
    Ref<TestRecordSource> unknownKind = makeRef<TestRecordSource>(fourccOf("keyx"));
    EXPECT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(unknownKind.get()), &event), E_FAIL);
    _CaptureStreamSetting strange = eventCapture();
    strange.encodeSetting.encodeType = 5;
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    EXPECT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &strange), E_FAIL);

    // The same source and setting serve for each addition, so duplicates are accepted and count
    // separately. The index is printed to show at which stream an early refusal came.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK) << i;
    }
    EXPECT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), E_FAIL);
}

// Two limits apply, one on characters and one on encoded bytes. 1 + 1022 = 1023 characters pass
// and 1024 do not. With two-byte letters, 1 + 1000 * 2 = 2001 bytes pass; with three-byte signs, 1
// + 700 * 3 = 2101 bytes fail although 701 characters are well within the first limit.
TEST(CaptureEngine, OutputPathsBeyondTheLimitsAreRefused)
{
    struct Case {
        std::wstring path;
        HRESULT result;
    };
    const Case cases[] = {
        {L"/" + std::wstring(1022, L'a'), S_OK},
        {L"/" + std::wstring(1023, L'a'), E_FAIL},
        {L"/" + std::wstring(1000, L'\u00e9'), S_OK},  // 2001 bytes
        {L"/" + std::wstring(700, L'\u20ac'), E_FAIL}, // 2101 bytes in 701 characters
    };
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    // One engine takes all the paths in turn, so the order matters: the list has to end with a
    // refusal for the Start below to meet that state.
    for (const Case& c : cases) {
        std::wstring path = c.path;
        EXPECT_EQ(engine->SetOutputFile(path.data(), FourCC::CMP4), c.result) << path.size();
    }
    // After a refusal nothing is recorded under a cut path.
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    _CaptureStreamSetting event = eventCapture();
    // With a stream in place, Start can no longer fail for having nothing to record.
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
    EXPECT_EQ(engine->Start(), E_FAIL);
}

// The same four sources are added in two orders. Keyboard and mouse come first in both, so only
// the order of audio and video decides who reports, and the size of the gaps shows which one it
// was.
TEST(CaptureEngine, TheFirstEncoderAfterTheEventFiltersTakesTheCallback)
{
    // Video reports about once a second, audio every 0.2 s: the gaps between the reported times
    // tell which filter took the callback.
    struct Case {
        const char* name;
        bool audioFirst;
        bool expectAudio;
    };
    const Case cases[] = {{"keys, mouse, video, audio", false, false}, {"keys, mouse, audio, video", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ICaptureEngineEx> engine = createShippedEngine();
        MessageLog log;
        engine->SetCaptureCallback(&MessageLog::callback, &log);
        const std::string path = testPath("order.mp4");
        std::wstring wide = wideOf(path);
        engine->SetOutputFile(wide.data(), FourCC::CMP4);

        Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
        Ref<TestRecordSource> mouse = makeRef<TestRecordSource>(FourCC::Mouse);
        Ref<TestVideoSource> video = makeRef<TestVideoSource>(yv12Source());
        TestAudioSource::Config audioConfig;
        audioConfig.frequency = 440;
        audioConfig.realTime = true;
        // Dividing nanoseconds by 100 gives 100 ns units, so the audio stamps begin at the present
        // reading of the clock instead of at zero.
        audioConfig.firstStamp = int64_t(GetTimeNS() / 100);
        Ref<TestAudioSource> audio = makeRef<TestAudioSource>(audioConfig);
        _CaptureStreamSetting event = eventCapture();
        _CaptureStreamSetting videoCapture = captureSetting(videoSetting(FourCC::C264, 30));
        _CaptureStreamSetting sound = audioCapture(FourCC::AAC);
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(mouse.get()), &event), S_OK);
        // Exactly one of the two audio branches runs per case, either before or after the video
        // stream is added.
        if (c.audioFirst) {
            ASSERT_EQ(engine->AddCaptureStream(audio->asUnknown(), &sound), S_OK);
        }
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &videoCapture), S_OK);
        if (!c.audioFirst) {
            ASSERT_EQ(engine->AddCaptureStream(audio->asUnknown(), &sound), S_OK);
        }
        ASSERT_EQ(engine->Start(), S_OK);
        // Until the reports span more than a second of recording.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Reported values are in milliseconds. Waiting for 1100 leaves room for a second video
        // report at about one second. The 30 s deadline ends the loop if no reports come, and the
        // size check after Stop then fails.
        while (std::chrono::steady_clock::now() < deadline &&
               (log.messages().empty() || log.messages().back().value < 1100)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(engine->Stop(), S_OK);

        const std::vector<MessageLog::Message> messages = log.messages();
        ASSERT_GE(messages.size(), 2u);
        // Starts far above any gap expected here, so the first real one replaces it. The threshold
        // of 500 lies between the two rhythms: about 200 for audio, about 1000 for video.
        long smallestGap = 1000000;
        for (std::size_t i = 1; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].code, CAPTURE_CALLBACK_ELAPSED);
            // Only rising values count. Two equal reports would otherwise give a gap of 0 and make
            // video look like audio.
            if (messages[i].value > messages[i - 1].value) {
                smallestGap = std::min(smallestGap, messages[i].value - messages[i - 1].value);
            }
        }
        if (c.expectAudio) {
            EXPECT_LT(smallestGap, 500);
        } else {
            EXPECT_GE(smallestGap, 500);
        }
        // Both cases record to the same path, so the file is removed before the next one starts.
        std::remove(path.c_str());
    }
}

// The camera has no frames to give, and the keyboard record is queued before Start. The moment
// that record is taken therefore marks the end of the wait for the camera.
TEST(CaptureEngine, ACameraThatNeverDeliversDelaysTheStartByASecond)
{
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    const std::string path = testPath("camera.mp4");
    std::wstring wide = wideOf(path);
    engine->SetOutputFile(wide.data(), FourCC::CMP4);
    TestVideoSource::Config camera = yv12Source(VAVStreamTypeCamera);
    camera.availableFrames = 0;
    Ref<TestVideoSource> video = makeRef<TestVideoSource>(camera);
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    _CaptureStreamSetting event = eventCapture();
    _CaptureStreamSetting videoCapture = captureSetting(videoSetting(FourCC::C264, 30));
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &videoCapture), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
    keys->push({1, 2, 3});
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(engine->Start(), S_OK);
    // The keyboard filter takes its first record only once it has been started.
    ASSERT_TRUE(keys->waitUntilTaken(1));
    // Measured from just before Start, so building the chain does not count. Only a lower bound is
    // checked, with 50 ms of slack under the full second, so a slow machine cannot fail the test
    // by taking longer.
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_EQ(engine->Stop(), S_OK);
}

// Walks the engine through its states: running, a refused second Start, stopped, stopped again,
// empty, and running once more with the same sources.
TEST(CaptureEngine, StopTwiceAndStartAgainAfterStop)
{
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    const std::string path = testPath("twice.mp4");
    std::wstring wide = wideOf(path);
    engine->SetOutputFile(wide.data(), FourCC::CMP4);
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    Ref<TestVideoSource> video = makeRef<TestVideoSource>(yv12Source());
    _CaptureStreamSetting event = eventCapture();
    _CaptureStreamSetting videoCapture = captureSetting(videoSetting(FourCC::C264, 30));
    // An ASSERT that fails in here leaves only the lambda, not the test, because it is a plain
    // return; the lambda has to return void for that. Sources and settings are captured by
    // reference, so the second call adds the very same objects.
    auto addStreams = [&] {
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &videoCapture), S_OK);
    };
    addStreams();
    ASSERT_EQ(engine->Start(), S_OK);
    // A second Start leaves the recording running.
    EXPECT_EQ(engine->Start(), E_FAIL);
    EXPECT_EQ(engine->Stop(), S_OK);
    EXPECT_EQ(engine->Stop(), S_OK);
    // The filters are gone: nothing left to start until streams are added again.
    EXPECT_EQ(engine->Start(), E_FAIL);
    addStreams();
    // SetOutputFile is not called again, so the engine has to keep its path across Stop even
    // though it drops its streams.
    EXPECT_EQ(engine->Start(), S_OK);
    EXPECT_EQ(engine->Stop(), S_OK);
    EXPECT_TRUE(exists(path));
}

// The keyboard source is sound and is added before the broken video source, so the failure comes
// from one filter of a chain that could otherwise start.
TEST(CaptureEngine, AFilterThatCannotStartFailsTheStartAndLeavesNoFile)
{
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    const std::string path = testPath("failed.mp4");
    std::wstring wide = wideOf(path);
    engine->SetOutputFile(wide.data(), FourCC::CMP4);
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    TestVideoSource::Config broken = yv12Source();
    broken.failStart = true;
    Ref<TestVideoSource> video = makeRef<TestVideoSource>(broken);
    _CaptureStreamSetting event = eventCapture();
    _CaptureStreamSetting videoCapture = captureSetting(videoSetting(FourCC::C264, 30));
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &videoCapture), S_OK);
    EXPECT_EQ(engine->Start(), E_FAIL);
    EXPECT_FALSE(exists(path));
    // The .exf file with the same base name must be gone as well, not only the recording itself.
    EXPECT_FALSE(exists(testPath("failed.exf")));
    EXPECT_EQ(engine->Stop(), S_OK);
}

// The sources live outside the inner block and so outlive the engine. That lets the test read the
// file after the last reference has gone and still ask the video source how often it was stopped.
TEST(CaptureEngine, ReleasingARecordingEngineStopsItAndCompletesTheFile)
{
    const std::string path = testPath("released.mp4");
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    Ref<TestVideoSource> video = makeRef<TestVideoSource>(yv12Source());
    {
        Ref<ICaptureEngineEx> engine = createShippedEngine();
        std::wstring wide = wideOf(path);
        engine->SetOutputFile(wide.data(), FourCC::CMP4);
        _CaptureStreamSetting event = eventCapture();
        _CaptureStreamSetting videoCapture = captureSetting(videoSetting(FourCC::C264, 30));
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
        ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &videoCapture), S_OK);
        ASSERT_EQ(engine->Start(), S_OK);
        keys->push({7, 7, 7});
        // The record must have been taken before the engine goes, otherwise the packet expected
        // below might never have reached the file.
        ASSERT_TRUE(keys->waitUntilTaken(1));
        // Released while recording, without Stop.
    }
    const std::optional<std::vector<uint8_t>> payload = findCptfInMedia(readFileBytes(path));
    ASSERT_TRUE(payload);
    const std::optional<CptfBlock> block = parseCptf(*payload);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->packets.size(), 1u);
    // The inner parentheses keep the commas of the braced list from being read as separators
    // between macro arguments.
    EXPECT_EQ(block->packets[0].payload, (std::vector<uint8_t>{7, 7, 7}));
    // The filters let their sources go.
    EXPECT_GE(video->stops(), 1);
}

// The disk is declared before the engine and so is destroyed after it; the file system stays
// mounted while the engine may still hold its file open. Where mounting is not possible the test
// is skipped, not failed.
TEST(CaptureEngine, StopReportsARecordingTheDiskCouldNotHold)
{
    FullFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.reason().toStdString();
    }
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    std::wstring wide = wideOf(disk.path().toStdString() + "/full.mp4");
    engine->SetOutputFile(wide.data(), FourCC::CMP4);
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    Ref<TestVideoSource> video = makeRef<TestVideoSource>(yv12Source());
    _CaptureStreamSetting event = eventCapture();
    _CaptureStreamSetting videoCapture = captureSetting(videoSetting(FourCC::C264, 30));
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &videoCapture), S_OK);
    ASSERT_EQ(engine->Start(), S_OK);
    // Filled only after Start, so the file can be opened and the first writes succeed. The lack of
    // space must then come out as the result of Stop.
    ASSERT_TRUE(disk.fill());
    // 20 records of 64 bytes make 1280 bytes of payload. All of them must be taken before Stop, so
    // the engine really has data that it cannot store.
    for (int i = 0; i < 20; ++i) {
        keys->push(std::vector<uint8_t>(64, uint8_t(i)));
    }
    ASSERT_TRUE(keys->waitUntilTaken(20));
    EXPECT_EQ(engine->Stop(), E_FAIL);
}

namespace {

// Lets a started engine record until the source gave `frames` frames (or 20 s passed), then stops it.
void recordUntilTaken(ICaptureEngineEx& engine, const TestVideoSource& video, int frames)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Running into the deadline is no failure in itself: Stop still runs, and the callers' checks
    // on the finished file decide.
    while (video.locks() < frames && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A frame that was taken is not yet written. The pause gives the last ones time to pass
    // through the chain before Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(engine.Stop(), S_OK);
}

// The streams of a recording that opens and holds at least five packets; empty otherwise.
std::vector<ReadStream> videoStreamOf(const std::string& path)
{
    bool opened = false;
    std::vector<ReadStream> streams;
    const std::vector<ReadPacket> packets = readMediaPackets(path, &opened, &streams);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. Too few packets
    // fail the test but still return the streams; a file that does not open returns an empty list.
    EXPECT_TRUE(opened) << path;
    EXPECT_GE(packets.size(), 5u) << path;
    return opened ? streams : std::vector<ReadStream>{};
}

} // namespace

// The source gives 1920x1080 and the setting asks for 1280x720. Raw frames, planar or packed, can
// be scaled on the way to the encoder. H.264 frames hold no pixel rows to scale without decoding,
// so that stream must be refused when it is added, not at Start.
TEST(CaptureEngine, ASizeOtherThanTheSourcesIsScaledToOrRefused)
{
    struct Case {
        const char* name;
        uint32_t fourcc;
        bool added;
    };
    const Case cases[] = {{"planar frames", FourCC::YV12, true},
                          {"packed frames", FourCC::ARGB, true},
                          {"encoded frames", FourCC::H264, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ICaptureEngineEx> engine = createShippedEngine();
        // The case name is part of the file name, so the cases do not share a file and a leftover
        // cannot satisfy the check that nothing was written.
        const std::string path = testPath(std::string("scaled-") + c.name + ".mp4");
        std::wstring wide = wideOf(path);
        engine->SetOutputFile(wide.data(), FourCC::CMP4);
        TestVideoSource::Config config = yv12Source(VAVStreamTypeScreen);
        config.fourcc = c.fourcc;
        config.width = 1920;
        config.height = 1080;
        // Matches the 20 that recordUntilTaken waits for below.
        config.availableFrames = 20;
        Ref<TestVideoSource> video = makeRef<TestVideoSource>(config);
        _CaptureStreamSetting setting = captureSetting(videoSetting(FourCC::C264, 30, 1280, 720));
        const HRESULT added = engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &setting);
        if (!c.added) {
            // Refused, and nothing added: there is nothing to start.
            EXPECT_EQ(added, E_FAIL);
            EXPECT_EQ(engine->Start(), E_FAIL);
            EXPECT_FALSE(exists(path));
            continue;
        }
        ASSERT_EQ(added, S_OK);
        ASSERT_EQ(engine->Start(), S_OK);
        recordUntilTaken(*engine.get(), *video.get(), 20);
        const std::vector<ReadStream> streams = videoStreamOf(path);
        // ASSERT, since streams[0] is read next and would be out of range on an empty list.
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(streams[0].width, 1280);
        EXPECT_EQ(streams[0].height, 720);
    }
}

// The streams are added once, before any path is set. A Start refused for its path must leave them
// in place, unlike Stop, after which they have to be added again.
TEST(CaptureEngine, AStartRefusedForItsPathKeepsTheStreamsForABetterOne)
{
    Ref<ICaptureEngineEx> engine = createShippedEngine();
    Ref<TestRecordSource> keys = makeRef<TestRecordSource>(FourCC::Keyboard);
    TestVideoSource::Config config = yv12Source();
    config.availableFrames = 15;
    Ref<TestVideoSource> video = makeRef<TestVideoSource>(config);
    _CaptureStreamSetting event = eventCapture();
    _CaptureStreamSetting videoCapture = captureSetting(videoSetting(FourCC::C264, 30));
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(keys.get()), &event), S_OK);
    ASSERT_EQ(engine->AddCaptureStream(static_cast<ICaptureStreamEx*>(video.get()), &videoCapture), S_OK);
    for (const std::string& bad : {testPath("no-such-folder/rec.mp4"), testPath("")}) {
        SCOPED_TRACE(bad);
        std::wstring wide = wideOf(bad);
        engine->SetOutputFile(wide.data(), FourCC::CMP4);
        EXPECT_EQ(engine->Start(), E_FAIL);
    }
    const std::string good = testPath("retried.mp4");
    std::wstring wide = wideOf(good);
    engine->SetOutputFile(wide.data(), FourCC::CMP4);
    ASSERT_EQ(engine->Start(), S_OK);
    keys->push({4, 2});
    ASSERT_TRUE(keys->waitUntilTaken(1));
    recordUntilTaken(*engine.get(), *video.get(), 15);
    EXPECT_EQ(videoStreamOf(good).size(), 1u);
    // If the file holds no such block, value_or hands the parser an empty vector instead of
    // reading an empty optional, and the ASSERT below reports the failure.
    const std::optional<CptfBlock> block =
        parseCptf(findCptfInMedia(readFileBytes(good)).value_or(std::vector<uint8_t>{}));
    ASSERT_TRUE(block);
    // One record was pushed after two refused starts, so exactly one packet must come out.
    EXPECT_EQ(block->packets.size(), 1u);
}
