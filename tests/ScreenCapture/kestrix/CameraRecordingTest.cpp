// A camera recording end to end: a stream of the fake camera made through the class factory's
// manager, recorded by the shipped engine (libsolvane.so with libbraidel.so beside it) into an MP4
// that plays at the camera's chosen size and rate.

#include "EngineDriver.h"
#include "KestrixFixtures.h"

#include "ComSupport/CaptureCodes.h"

#include <chrono>
#include <thread>

using kestrix_test::FakeCameraBackend;
using kestrix_test::FixedRange;
using kestrix_test::Mode;

class CameraRecordingTest : public KestrixTest {};

TEST_F(CameraRecordingTest, CameraFramesRecordedThroughTheEngineMakeAPlayableFileAtTheChosenSizeAndRate)
{
    constexpr int kSeconds = 3, kRate = 15;
    // Planar frames go to the encoder as they are; packed ones through the engine's converter.
    struct RecordingCase {
        const char* subtype;
        int code;
    };
    for (const RecordingCase& c : {RecordingCase{"y420", 0}, RecordingCase{"YUY2", 1}}) {
        SCOPED_TRACE(c.subtype);
        FakeCameraBackend::instance().setDevices(
            {camera("cam", {Mode(c.subtype, 640, 480, {FixedRange(1, 30)}),
                            Mode(c.subtype, 320, 240, {FixedRange(1, 30), FixedRange(1, 15)})})});
        Ref<ICaptureMgr> manager = createManager();
        ASSERT_TRUE(manager.get());
        ASSERT_EQ(manager->InitInstance(), S_OK);
        CameraStream stream = configuredStream(manager.get(), c.code, 320, 240, float(kRate));
        ASSERT_TRUE(stream.source);

        Ref<ICaptureEngineEx> engine = createShippedEngine();
        ASSERT_TRUE(engine.get());
        const std::string path = testPath(std::string("camera-") + (c.code == 0 ? "planar" : "packed") + ".mp4");
        std::wstring wide = wideOf(path);
        ASSERT_EQ(engine->SetOutputFile(wide.data(), FourCC::CMP4), S_OK);
        _CaptureStreamSetting video = captureSetting(videoSetting(FourCC::C264, kRate, 320, 240));
        video.encodeSetting.videoBitRate = 1000000;
        ASSERT_EQ(engine->AddCaptureStream(stream.object.get(), &video), S_OK);
        ASSERT_EQ(engine->Start(), S_OK);
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        ASSERT_EQ(engine->Stop(), S_OK);
        engine.reset();
        stream.stop->Control(CAPTURE_CONTROL_STOP, nullptr);

        // The engine waits for the camera's first frame before it starts, so the file may be a
        // little shorter than the wall time; a loaded machine may cost a few frames, never add any.
        const ProbedVideo probed = probeVideo(path);
        EXPECT_EQ(probed.errors, "");
        EXPECT_EQ(probed.codec, "h264") << probed.output;
        EXPECT_EQ(probed.width, 320);
        EXPECT_EQ(probed.height, 240);
        EXPECT_EQ(probed.decodedFrames, probed.declaredFrames) << probed.output;
        EXPECT_GE(probed.decodedFrames, kSeconds * kRate * 6 / 10) << probed.output;
        EXPECT_LE(probed.decodedFrames, kSeconds * kRate + 3) << probed.output;
        EXPECT_GT(probed.duration, kSeconds * 0.6) << probed.output;
        EXPECT_LT(probed.duration, kSeconds + 1.0) << probed.output;
    }
}
