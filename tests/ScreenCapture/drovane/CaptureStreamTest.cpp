// The screen source as a capture stream: interfaces, controls, the frames consumers see, and push
// delivery, on a headless server.

#include "DrovaneFixtures.h"
#include "SolvaneDoubles.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ICaptureStream.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/ICaptureStreamProperty.h"
#include "ComSupport/ICaptureStreamPushFrameHandler.h"
#include "ComSupport/ICaptureStreamPushFrameRegister.h"
#include "ComSupport/ICaptureStreamSetting.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Takes one interface of `stream` with a reference.
template <class I> Ref<I> query(IUnknown* stream)
{
    I* out = nullptr;
    // ASSERT cannot be used in a function that returns a value, so a refused interface is recorded
    // as a failure and the caller goes on with whatever out holds.
    EXPECT_EQ(stream->QueryInterface(uuidof_class<I>::get_guid(), reinterpret_cast<void**>(&out)), S_OK);
    return Ref<I>(out);
}

Ref<ICaptureStream> makeStream()
{
    return Ref<ICaptureStream>(CreateAVFCaptureStream(7));
}

void control(ICaptureStream* stream, int code, void* value, HRESULT expected = S_OK)
{
    // The interface is taken anew for each call and given back at its end; a failure prints the
    // code in hexadecimal.
    EXPECT_EQ(query<ICaptureStreamControl>(stream)->Control(code, value), expected) << std::hex << code;
}

// Remembers what each pushed frame was: its form and the record it carried.
class RecordingHandler : public scombase::CUnknown, public ICaptureStreamPushFrameHandler {
public:
    DECLARE_IUNKNOWN
    RecordingHandler() : CUnknown(nullptr) {}

    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override
    {
        if (out && iid == uuidof_class<ICaptureStreamPushFrameHandler>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamPushFrameHandler*>(this), out);
        }
        return CUnknown::NonDelegatingQueryInterface(iid, out);
    }
    HRESULT EnablePushMode() override { return S_OK; }
    HRESULT PushFrame(MEDIA_FRAME* frame) override
    {
        std::lock_guard lock(m_mutex);
        // A pushed frame in pixel buffer form carries a pointer to the source's own record in
        // encoded.data instead of encoded bytes.
        const auto* record = reinterpret_cast<const _CSCaptureFrame*>(frame->encoded.data);
        if (frame->mediaType != MEDIA_KIND_VIDEO || frame->frameForm != FRAME_FORM_PIXEL_BUFFER || !record) {
            ++m_seen.malformed;
        } else {
            m_seen.last = *record;
            // The copied record still points at the source's planes rather than holding them, so
            // the first pixel is saved during the push for the test to check later.
            std::memcpy(&m_seen.firstPixel, record->planes[0], 4);
            ++m_seen.count;
        }
        m_changed.notify_all();
        return S_OK;
    }
    HRESULT SetNextPushFrameHandler(ICaptureStreamPushFrameHandler*) override { return S_OK; }

    // Waits (generously) for `count` frames in all.
    bool WaitFor(int count)
    {
        std::unique_lock lock(m_mutex);
        // False means that 30 seconds passed first; frames already counted let it return at once.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_seen.count >= count; });
    }

    struct Seen {
        int count = 0;     // well-formed frames
        int malformed = 0; // frames of another kind or form, or without a record
        _CSCaptureFrame last{};
        uint32_t firstPixel = 0; // of the last record's first plane
    };
    Seen Snapshot()
    {
        // The copy is made under the lock because pushes arrive on another thread while the test
        // reads.
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Seen m_seen;
};

std::wstring nameOf(const wchar_t (&field)[64])
{
    // Turns the fixed array into text up to its first null, so that EXPECT_EQ compares characters
    // and not addresses.
    return std::wstring(field);
}

} // namespace

TEST(DrovaneStream, AnswersItsInterfacesAndItsSourceKind)
{
    Ref<ICaptureStream> stream = makeStream();
    ASSERT_TRUE(stream.get());
    IUnknown* unknown = nullptr;
    ASSERT_EQ(stream->QueryInterface(uuidof_class<IUnknown>::get_guid(), reinterpret_cast<void**>(&unknown)), S_OK);
    // Every interface leads back to the one object.
    EXPECT_TRUE(scombase::IsEqualObject(query<ICaptureStreamEx>(unknown).get(), unknown));
    EXPECT_TRUE(scombase::IsEqualObject(query<ICaptureStreamPushFrameRegister>(unknown).get(), unknown));
    EXPECT_TRUE(scombase::IsEqualObject(query<ICaptureStreamSetting>(unknown).get(), unknown));
    EXPECT_TRUE(scombase::IsEqualObject(query<ICaptureStreamControl>(unknown).get(), unknown));
    unknown->Release();
    // Starts as a non-null pointer, so the check for null proves that the refused query cleared
    // it.
    void* none = &none;
    EXPECT_EQ(stream->QueryInterface(uuidof_class<ICaptureStreamPushFrameHandler>::get_guid(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    Ref<ICaptureStreamProperty> property = query<ICaptureStreamProperty>(stream.get());
    _CaptureStreamProperty value{};
    EXPECT_EQ(property->GetProperty(CaptureStreamPropertySourceKind, &value), S_OK);
    EXPECT_EQ(value.value, VAVStreamTypeScreen);
    EXPECT_EQ(property->GetProperty(CaptureStreamPropertyEnum(1), &value), E_FAIL);
    EXPECT_EQ(property->GetProperty(CaptureStreamPropertySourceKind, nullptr), E_FAIL);
    EXPECT_EQ(query<ICaptureStreamSetting>(stream.get())->SetEncodeParam(nullptr), S_OK);
    // A code the stream does not know is accepted with S_OK, even with a null value.
    control(stream.get(), 0x12345, nullptr);
}

TEST_F(DrovaneScreen, ConsumersSeeEachColourInItsFrameForm)
{
    struct Case {
        uint32_t color;
        const wchar_t* name;
        uint32_t form;
        uint32_t yuvLayout;
        int planes;
    };
    // The names are the colour's four characters in reverse, so NV12 reads 21VN. YUV2 is reported
    // with the YV12 layout constant but fills one plane, so a consumer has to tell the two apart
    // by the fourcc or the planes.
    const Case cases[] = {{FourCC::NV12, L"21VN", FRAME_FORM_YUV, YUV_LAYOUT_NV12, 2},
                          {FourCC::YV12, L"21VY", FRAME_FORM_YUV, YUV_LAYOUT_YV12, 3},
                          {FourCC::YUV2, L"2VUY", FRAME_FORM_YUV, YUV_LAYOUT_YV12, 1},
                          {FourCC::ARGB, L"BGRA", FRAME_FORM_RGB, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.color), 4));
        Ref<ICaptureStream> stream = makeStream();
        uint32_t color = c.color;
        control(stream.get(), CAPTURE_CONTROL_OUTPUT_FOURCC, &color);
        tagRECT crop{100, 50, 739, 529};
        control(stream.get(), CAPTURE_CONTROL_CROP_RECT, &crop);
        ASSERT_EQ(stream->Init(), S_OK);
        EXPECT_EQ(stream->Start(), S_OK);

        Ref<ICaptureStreamEx> pull = query<ICaptureStreamEx>(stream.get());
        StreamInfo info = PreparedStreamInfo();
        ASSERT_EQ(pull->GetStreamInfo(&info), S_OK);
        EXPECT_EQ(info.mediaType, int32_t(MEDIA_KIND_VIDEO));
        EXPECT_EQ(info.fourcc, c.color);
        EXPECT_EQ(nameOf(info.name), c.name);
        EXPECT_EQ(nameOf(info.secondName), c.name);
        EXPECT_EQ(info.width, 640);
        EXPECT_EQ(info.height, 480);
        EXPECT_EQ(info.sourceWidth, 640);
        EXPECT_EQ(info.sourceHeight, 480);
        // GetStreamInfo of the older interface must hand out the same description, byte for byte,
        // as the one filled in through ICaptureStreamEx.
        EXPECT_EQ(std::memcmp(stream->GetStreamInfo(), &info, sizeof info), 0);

        MEDIA_FRAME* frame = nullptr;
        ASSERT_EQ(pull->LockFrame(&frame), S_OK);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->mediaType, MEDIA_KIND_VIDEO);
        EXPECT_EQ(frame->frameForm, c.form);
        EXPECT_EQ(frame->pts, frame->dts);
        if (c.form == FRAME_FORM_RGB) {
            EXPECT_EQ(frame->rgb.header.biSize, 40u);
            EXPECT_EQ(frame->rgb.header.biWidth, 640);
            EXPECT_EQ(frame->rgb.header.biHeight, 480);
            EXPECT_EQ(frame->rgb.header.biBitCount, 32);
            EXPECT_EQ(frame->rgb.header.biSizeImage, 640u * 4 * 480);
            uint32_t pixel = 0;
            std::memcpy(&pixel, frame->rgb.pixels, 4);
            // The pixels begin with the top row although biHeight is positive: the first one is
            // the crop's top left corner, (100, 50).
            EXPECT_EQ(pixel, PatternPixel(100, 50));
        } else {
            EXPECT_EQ(frame->yuv.layout, c.yuvLayout);
            EXPECT_EQ(frame->yuv.width, 640);
            EXPECT_EQ(frame->yuv.height, 480);
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                // Unused entries must be null with stride 0: for NV12, planes 0 and 1 are set and
                // 2 and 3 are empty.
                EXPECT_EQ(frame->yuv.plane[i] != nullptr, i < c.planes);
                EXPECT_EQ(frame->yuv.stride[i] != 0, i < c.planes);
            }
        }
        EXPECT_EQ(pull->UnlockFrame(frame), S_OK);

        // The older interface hands out the same frame with the source's lock alone.
        MEDIA_FRAME* older = stream->LockFrame();
        // Only the address is compared: both lock calls must hand out the same MEDIA_FRAME, not a
        // copy each.
        EXPECT_EQ(older, frame);
        EXPECT_EQ(stream->UnlockFrame(older), S_OK);
    }
}

TEST_F(DrovaneScreen, ControlsTakeEffectAtTheNextInit)
{
    ASSERT_EQ(m_server.SplitIntoTwoMonitors(), "");
    Ref<ICaptureStream> stream = makeStream();
    ASSERT_EQ(stream->Init(), S_OK);
    // Display 0 is the primary, 960 wide.
    EXPECT_EQ(stream->GetStreamInfo()->width, 960);

    tagRECT crop{0, 0, 319, 239};
    float scale = 2.0f;
    int32_t display = 1;
    double rate = 25;
    // While the stream runs, these calls only store the values; the width checked after the second
    // Init shows that the running session is untouched.
    control(stream.get(), CAPTURE_CONTROL_CROP_RECT, &crop);
    control(stream.get(), CAPTURE_CONTROL_SCALE_FACTOR, &scale);
    control(stream.get(), CAPTURE_CONTROL_DISPLAY_INDEX, &display);
    control(stream.get(), CAPTURE_CONTROL_FRAME_RATE, &rate);
    EXPECT_EQ(stream->Init(), S_OK); // already initialised: nothing changes
    EXPECT_EQ(stream->GetStreamInfo()->width, 960);

    // Unlike a second Init, this restarts a running stream, and the stored settings come into
    // force together.
    control(stream.get(), CAPTURE_CONTROL_REINIT, nullptr, S_OK);
    const StreamInfo* info = stream->GetStreamInfo();
    // The crop of 320 x 240 is doubled by the scale of 2, giving 640 x 480; the source size stays
    // that of the crop.
    EXPECT_EQ(info->width, 640);
    EXPECT_EQ(info->height, 480);
    EXPECT_EQ(info->sourceWidth, 320);
    EXPECT_EQ(info->sourceHeight, 240);

    // Stopped, a frame is still there to read; Init starts again on the same settings.
    control(stream.get(), CAPTURE_CONTROL_STOP, nullptr);
    ASSERT_EQ(stream->Init(), S_OK);
    Ref<ICaptureStreamEx> pull = query<ICaptureStreamEx>(stream.get());
    MEDIA_FRAME* frame = nullptr;
    ASSERT_EQ(pull->LockFrame(&frame), S_OK);
    // 640 shows that crop and scale outlived the stop; the defaults would give the primary
    // display's 960 again.
    EXPECT_EQ(frame->yuv.width, 640);
    pull->UnlockFrame(frame);
}

TEST_F(DrovaneScreen, AColourTheSourceCannotMakeFailsInit)
{
    Ref<ICaptureStream> stream = makeStream();
    uint32_t color = FourCC::RGBA;
    // The control accepts the colour with S_OK; only Init finds out that it cannot be made.
    control(stream.get(), CAPTURE_CONTROL_OUTPUT_FOURCC, &color);
    EXPECT_EQ(stream->Init(), E_FAIL);
    color = FourCC::YUV2;
    control(stream.get(), CAPTURE_CONTROL_OUTPUT_FOURCC, &color);
    // The same stream is used again, so a failed Init must leave it able to start once the colour
    // is right.
    EXPECT_EQ(stream->Init(), S_OK);
}

TEST_F(DrovaneScreen, ARegisteredHandlerIsPushedEveryFrameUntilItIsRemoved)
{
    Ref<ICaptureStream> stream = makeStream();
    Ref<RecordingHandler> handler = makeRef<RecordingHandler>();
    Ref<ICaptureStreamPushFrameRegister> registrar = query<ICaptureStreamPushFrameRegister>(stream.get());
    uint32_t color = FourCC::ARGB;
    control(stream.get(), CAPTURE_CONTROL_OUTPUT_FOURCC, &color);
    // Registered before Init: pushing starts with the session.
    EXPECT_EQ(registrar->RegisterPushFrameCallbackHandler(handler.get()), S_OK);
    ASSERT_EQ(stream->Init(), S_OK);
    ASSERT_TRUE(handler->WaitFor(3));
    const RecordingHandler::Seen seen = handler->Snapshot();
    EXPECT_EQ(seen.malformed, 0);
    const _CSCaptureFrame& last = seen.last;
    EXPECT_EQ(last.layout, CS_FRAME_LAYOUT_ARGB);
    EXPECT_EQ(last.width, XvfbServer::kWidth);
    EXPECT_EQ(last.height, XvfbServer::kHeight);
    EXPECT_EQ(last.planeCount, 1);
    EXPECT_EQ(seen.firstPixel, PatternPixel(0, 0));

    // Null removes the handler. The count taken right after must be final, so no push may still be
    // under way when this call returns.
    EXPECT_EQ(registrar->RegisterPushFrameCallbackHandler(nullptr), S_OK);
    const int pushed = handler->Snapshot().count;
    // Frames go on for pull consumers only.
    Ref<ICaptureStreamEx> pull = query<ICaptureStreamEx>(stream.get());
    int64_t later = -1;
    // Up to 3000 tries 10 ms apart give the source some 30 seconds to move on.
    for (int tries = 0; tries < 3000 && later < 0; ++tries) {
        MEDIA_FRAME* frame = nullptr;
        pull->LockFrame(&frame);
        // pts is compared with the record's sequence, so the two count alike: if the last push
        // seen was 5, only a frame with pts 9 or more ends the loop.
        if (frame && frame->pts > last.sequence + 3) {
            later = frame->pts;
        }
        // Unlock follows each lock, even one that returned no frame.
        pull->UnlockFrame(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(later, 0);
    EXPECT_EQ(handler->Snapshot().count, pushed);
    // The stream let its reference go: ours is the only one left.
    EXPECT_EQ(handler->AddRef(), 2u);
    // Takes back the reference added only to read the count: 2 was the test's own plus that one.
    handler->Release();
}
