// The capture manager over the fake machine: one instance per process, the index ranges, the
// camera list and the device callback; and streams made through the class factory delivering
// frames in every format code.

#include "KestrixFixtures.h"

#include "ComSupport/CFactory.h"
#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ComGuids.h"
#include "ComSupport/ComServer.h"
#include "ComSupport/ICaptureMgr.h"
#include "ComSupport/IClassFactory.h"
#include "kestrix/CCameraCaptureStream.h"
#include "kestrix/CNLECaptureMgr.h"

#include <atomic>
#include <condition_variable>
#include <cwchar>
#include <mutex>
#include <thread>

using kestrix_test::FakeCameraBackend;
using kestrix_test::FixedRange;
using kestrix_test::Mode;

namespace {

// A single mode at a single rate: FixedRange(1, 30) means frames of 1/30 s, so 30 a second. Tests
// that care about listing or events rather than formats use it.
std::vector<kestrix::CameraDeviceFormat> plainModes()
{
    return {Mode("YUY2", 320, 240, {FixedRange(1, 30)})};
}

// What the device callback was called with, from whichever thread.
struct CallbackLog {
    struct Call {
        void* user;
        int event, value, flag;
        std::thread::id thread;
    };
    // Guards `calls`, which the callback's thread appends to while the test's thread waits and
    // reads. It is not recursive, so waitFor must not be called with it already held.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;

    // Static so that it can be passed as a plain function pointer. The log travels as the `user`
    // argument, which is why SetCallback must be given the address of a CallbackLog together with
    // this function.
    static int record(void* user, int event, int value, int flag)
    {
        auto* log = static_cast<CallbackLog*>(user);
        std::lock_guard guard(log->lock);
        log->calls.push_back({user, event, value, flag, std::this_thread::get_id()});
        log->changed.notify_all();
        return 0;
    }

    // Waits until the log holds at least `count` calls in total, not `count` new ones: waitFor(2)
    // after waitFor(1) needs one more call. It gives up after 30 seconds and returns false, so a
    // lost event fails the test instead of hanging it.
    bool waitFor(size_t count)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return calls.size() >= count; });
    }
};

} // namespace

class CaptureMgrTest : public KestrixTest {};

// Compares the pointers of two creations, then drops the references one by one. The static
// provider count shows whether the manager has been torn down: it stays at 1 while `second` lives
// and falls to 0 with it. The last creation must then start empty, though the fake machine still
// has its camera.
TEST_F(CaptureMgrTest, EveryCreationGetsTheSameManagerUntilItsLastReferenceGoes)
{
    FakeCameraBackend::instance().setDevices({camera("one", plainModes())});
    Ref<ICaptureMgr> first = createManager();
    ASSERT_TRUE(first.get());
    ASSERT_EQ(first->InitInstance(), S_OK);
    Ref<ICaptureMgr> second = createManager();
    EXPECT_EQ(second.get(), first.get());
    int count = -1;
    second->GetCaptureCount(&count);
    EXPECT_EQ(count, 1);

    first.reset();
    EXPECT_EQ(CCameraCaptureStream::FN_CSGetCount(), 1) << "a reference is left";
    second.reset();
    EXPECT_EQ(CCameraCaptureStream::FN_CSGetCount(), 0) << "the last reference clears the providers";

    Ref<ICaptureMgr> fresh = createManager();
    fresh->GetCaptureCount(&count);
    EXPECT_EQ(count, 0) << "a new manager, not yet initialised";
}

// Each round makes a manager with one reference, then drops that reference while another thread
// asks for a manager. The creator may get the old manager, kept alive by its new reference, or a
// fresh one. Both are right, so the test checks that the result works and not which it is. 200
// rounds give both orders a chance to occur.
TEST_F(CaptureMgrTest, CreationsRacingTheLastReleaseNeverGetADyingManager)
{
    for (int round = 0; round < 200; ++round) {
        int result = -1;
        scombase::CUnknown* held = CreateCaptureMgrInstance(nullptr, &result);
        ASSERT_EQ(result, S_OK);
        scombase::CUnknown* raced = nullptr;
        std::thread creator([&] { raced = CreateCaptureMgrInstance(nullptr, nullptr); });
        held->NonDelegatingRelease();
        // The join comes before `raced` is read: it makes the creator's write visible here and
        // ensures the pointer has been set.
        creator.join();
        // Whichever came first, the one handed out is alive and answers.
        Ref<ICaptureMgr> manager = queryRef<ICaptureMgr>(reinterpret_cast<IUnknown*>(raced));
        ASSERT_TRUE(manager.get());
        int count = -1;
        EXPECT_EQ(manager->GetCaptureCount(&count), S_OK);
        // Gives back the reference that came with the creation. `manager` holds its own until the
        // end of the round, so that one is the last to go and the next round starts without a
        // manager.
        raced->NonDelegatingRelease();
    }
}

// Three cameras are set and the middle one is in use, so the list closes up: "front" is 0 and the
// long-named one is 1. Index 2 is then the first past the end, though the machine has a third
// camera, and -1 covers the lower bound.
TEST_F(CaptureMgrTest, NumbersTheUsableCamerasAndRefusesIndicesOutsideThem)
{
    auto busy = camera("busy", plainModes());
    busy->inUse = true;
    // 300 characters, longer than the 255 that the name check below expects to be kept.
    const std::string longName(300, 'n');
    FakeCameraBackend::instance().setDevices({camera("front", plainModes()), busy, camera(longName, plainModes())});
    Ref<ICaptureMgr> manager = createManager();
    ASSERT_EQ(manager->InitInstance(), S_OK);
    int count = -1;
    manager->GetCaptureCount(&count);
    EXPECT_EQ(count, 2) << "the camera in use elsewhere is not listed";

    Capture_Info info{};
    EXPECT_EQ(manager->GetCaptureInfo(2, &info), E_FAIL);
    EXPECT_EQ(manager->GetCaptureInfo(-1, &info), E_FAIL);
    IUnknown* stream = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(manager->CreateCaptureStream(2, &stream), E_FAIL);

    ASSERT_EQ(manager->GetCaptureInfo(1, &info), S_OK);
    EXPECT_EQ(info.kind, 1);
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(std::wcslen(info.name), 255u) << "cut to 255 characters";
    EXPECT_EQ(std::wstring(info.uniqueId).substr(0, 3), L"id:");
    ASSERT_EQ(manager->GetCaptureInfo(0, &info), S_OK);
    EXPECT_EQ(std::wstring(info.name), L"front");

    ASSERT_EQ(manager->CreateCaptureStream(1, &stream), S_OK);
    Ref<IUnknown> heldStream(stream);
    EXPECT_TRUE(queryRef<IVideoStreamCtrl>(stream).get());
}

// Follows one camera through arrival, refresh and removal, and checks what the callback is told at
// each step. Events are 1 for a connection and 0 for a disconnection, and the flag tells whether
// the manager's list held the camera at that moment.
TEST_F(CaptureMgrTest, ReportsConnectedAndDisconnectedCamerasOnTheObserverThread)
{
    FakeCameraBackend::instance().setDevices({camera("front", plainModes())});
    Ref<ICaptureMgr> manager = createManager();
    CallbackLog log;
    // SetCallback takes the user pointer and the function both as int pointers, hence the casts.
    // It is called before InitInstance so that the callback is in place for the first event.
    ASSERT_EQ(manager->SetCallback(reinterpret_cast<int*>(&log), reinterpret_cast<int*>(&CallbackLog::record)), S_OK);
    ASSERT_EQ(manager->InitInstance(), S_OK);

    auto plugged = camera("plugged", plainModes());
    FakeCameraBackend::instance().connect(plugged);
    // The arrival must be logged before Refresh runs. Otherwise the refresh could list the camera
    // first, and the flag expected to be 0 would depend on timing.
    ASSERT_TRUE(log.waitFor(1));
    manager->Refresh();
    int count = 0;
    manager->GetCaptureCount(&count);
    EXPECT_EQ(count, 2);
    FakeCameraBackend::instance().disconnect(plugged);
    ASSERT_TRUE(log.waitFor(2));

    // Taken after the last waitFor, which locks the same mutex itself.
    std::lock_guard guard(log.lock);
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].user, &log);
    EXPECT_EQ(log.calls[0].event, 1);
    EXPECT_EQ(log.calls[0].value, 0);
    EXPECT_EQ(log.calls[0].flag, 0) << "not listed yet when it arrives";
    EXPECT_EQ(log.calls[1].event, 0);
    EXPECT_EQ(log.calls[1].flag, 1) << "listed by the refresh";
    EXPECT_NE(log.calls[0].thread, std::this_thread::get_id());
}

// One thread plugs and unplugs 100 cameras while this one rebuilds the list without pause. Each
// camera gives two events, so exactly 200 calls must arrive: fewer means a lost event, more a
// repeated one.
TEST_F(CaptureMgrTest, RefreshesWhileTheObserverLooksUpCamerasLoseNoEvent)
{
    FakeCameraBackend::instance().setDevices({camera("front", plainModes())});
    Ref<ICaptureMgr> manager = createManager();
    CallbackLog log;
    manager->SetCallback(reinterpret_cast<int*>(&log), reinterpret_cast<int*>(&CallbackLog::record));
    ASSERT_EQ(manager->InitInstance(), S_OK);

    // The observer's handler reads the camera list on its thread while refreshes rebuild it.
    constexpr int kPlugs = 100;
    std::atomic<bool> plugging{true};
    std::thread plugger([&] {
        for (int i = 0; i < kPlugs; ++i) {
            auto plugged = camera("plugged" + std::to_string(i), plainModes());
            FakeCameraBackend::instance().connect(plugged);
            FakeCameraBackend::instance().disconnect(plugged);
        }
        plugging = false;
    });
    while (plugging) {
        manager->Refresh();
    }
    plugger.join();
    // The join shows that the events have been queued, not that the observer has handled them, so
    // the log is still waited for.
    ASSERT_TRUE(log.waitFor(2 * kPlugs));
    std::lock_guard guard(log.lock);
    EXPECT_EQ(log.calls.size(), size_t(2 * kPlugs));
}

namespace {

// A format code as given to the stream, with the frame form and FourCC its frames and stream info
// must then show.
struct CodeCase {
    int code;
    uint32_t form;
    uint32_t fourcc;
};

} // namespace

TEST_F(CaptureMgrTest, StreamsFromTheClassFactoryDeliverEveryCodeInTheChosenSizeAndRate)
{
    // Eight subtypes in two sizes make 16 modes, 320x240 and 160x120, each at 30 and 15 frames a
    // second. The size and rate asked for below come second in their lists, so a stream that just
    // took the first entry would fail.
    std::vector<kestrix::CameraDeviceFormat> modes;
    for (const char* subtype : {"y420", "YUY2", "UYVY", "ARGB", "RGBA", "RGB ", "H264", "MJPG"}) {
        for (const int width : {320, 160}) {
            modes.push_back({fourccOf(subtype), width, width * 3 / 4, {FixedRange(1, 30), FixedRange(1, 15)}});
        }
    }
    FakeCameraBackend::instance().setDevices({camera("all", modes)});
    Ref<ICaptureMgr> manager = createManager();
    ASSERT_EQ(manager->InitInstance(), S_OK);

    const CodeCase cases[] = {
        {0, FRAME_FORM_YUV, FourCC::YV12},          {1, FRAME_FORM_YUV, FourCC::YUY2},
        {2, FRAME_FORM_YUV, FourCC::UYVY},          {3, FRAME_FORM_RGB, FourCC::ARGB},
        {4, FRAME_FORM_RGB, FourCC::RGBA},          {5, FRAME_FORM_RGB, FourCC::RGB},
        {6, FRAME_FORM_PIXEL_BUFFER, FourCC::H264}, {7, FRAME_FORM_MJPEG, FourCC::MJPG},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        CameraStream stream = configuredStream(manager.get(), c.code, 160, 120, 15.0f);
        ASSERT_TRUE(stream.source);
        ICaptureStreamEx* source = stream.source.get();
        ASSERT_EQ(source->Start(), S_OK);

        StreamInfo info = PreparedStreamInfo();
        source->GetStreamInfo(&info);
        EXPECT_EQ(info.fourcc, c.fourcc);
        EXPECT_EQ(info.width, 160);
        EXPECT_EQ(info.height, 120);

        int64_t lastPts = 0;
        int32_t lastSize = 0;
        // Three frames are enough to see time stamps and compressed sizes grow from one to the
        // next; both comparisons start from 0.
        for (int n = 0; n < 3; ++n) {
            MEDIA_FRAME* frame = nullptr;
            ASSERT_EQ(lockFrame(source, &frame), S_OK);
            EXPECT_EQ(frame->mediaType, MEDIA_KIND_VIDEO);
            EXPECT_EQ(frame->frameForm, c.form);
            // Durations count 10000000 units to the second, so 15 frames a second gives 666666
            // after integer division.
            EXPECT_EQ(frame->duration, 10000000 / 15);
            EXPECT_EQ(frame->dts, frame->pts);
            EXPECT_GT(frame->pts, lastPts);
            lastPts = frame->pts;
            if (c.form == FRAME_FORM_YUV) {
                // Code 0 is planar: layout 2, with one byte per luma pixel, so a stride of 160.
                // Codes 1 and 2 pack two bytes per pixel into one plane: layout 1 and a stride of
                // 320.
                EXPECT_EQ(frame->yuv.layout, c.code == 0 ? 2u : 1u);
                EXPECT_EQ(frame->yuv.width, 160);
                EXPECT_EQ(frame->yuv.height, 120);
                EXPECT_EQ(frame->yuv.stride[0], c.code == 0 ? 160 : 320);
            } else if (c.form == FRAME_FORM_RGB) {
                EXPECT_EQ(frame->rgb.header.biWidth, 160);
                EXPECT_EQ(frame->rgb.header.biHeight, 120);
                EXPECT_EQ(frame->rgb.header.biBitCount, c.code == 5 ? 24 : 32);
                // For 160x120, 24 bits gives 57600 bytes and 32 bits gives 76800, with no row
                // padding.
                EXPECT_EQ(frame->rgb.header.biSizeImage, 160u * 120 * frame->rgb.header.biBitCount / 8);
            } else {
                // Each sample is larger than the one before: the buffer grows to hold it whole.
                EXPECT_GT(frame->encoded.size, lastSize);
                EXPECT_EQ(frame->encoded.bufferSize, frame->encoded.size);
                // The fake makes sample n 400 + 300 x n bytes long and fills it with n, so the
                // size tells which sample this is: 700 bytes is sample 1. Comparing the first and
                // last bytes with that number shows a whole sample, not a mix of two. Numbers need
                // not be consecutive, so a skipped sample does no harm.
                EXPECT_EQ((frame->encoded.size - 400) % 300, 0);
                const auto number = uint8_t((frame->encoded.size - 400) / 300);
                EXPECT_EQ(frame->encoded.data[0], number);
                EXPECT_EQ(frame->encoded.data[frame->encoded.size - 1], number);
                lastSize = frame->encoded.size;
            }
            // Comes after the last read of the frame, whose data is used only between the lock and
            // this call.
            source->UnlockFrame(frame);
        }
        // The eight cases share one camera, so each stream is stopped before the next one sets its
        // own mode.
        stream.stop->Control(CAPTURE_CONTROL_STOP, nullptr);
    }
}
