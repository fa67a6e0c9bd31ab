#pragma once

// Test doubles for the capture stages: a video source of several pixel formats, a recording
// elementary stream, a clock the test moves by hand, and a reference holder.

#include "ComSupport/CUnknown.h"
#include "ComSupport/CaptureCodes.h"
#include "ComSupport/ComPtr.h"
#include "ComSupport/ICaptureESStream.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/ICaptureStreamProperty.h"
#include "ComSupport/_StreamEncodeSetting.h"
#include "solvane/CaptureClock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// Holds one reference of a component and releases it.
template <class T> using Ref = ComPtr<T>;

// A new component holding the one reference its creator gets.
template <class T, class... Args> Ref<T> makeRef(Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    object->NonDelegatingAddRef();
    return Ref<T>(object);
}

// A FourCC from its four characters, at run time.
inline uint32_t fourccOf(const char* text)
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// A video encode setting; a size of 0 takes the source's.
inline _StreamEncodeSetting videoSetting(uint32_t codec, double frameRate, int width = 0, int height = 0)
{
    _StreamEncodeSetting setting{};
    setting.encodeType = MEDIA_KIND_VIDEO;
    setting.codec = codec;
    setting.width = width;
    setting.height = height;
    setting.frameRate = frameRate;
    return setting;
}

// The grey level of frame `index` of the default pictures: distinct for 16 frames in a row.
inline uint8_t greyLevel(int index)
{
    return uint8_t(40 + 11 * (index % 16));
}

// A video source delivering frames of one pixel format: "YV12" (planar, padded strides), "ARGB"
// (BGRA bytes), "RB10" (10-bit RGB), "RGB " (24-bit) or anything else (no pixels: the frame
// is left to onFrame). Each LockFrame renders the next frame (index 0, 1, ...) from `pixel`:
// for "YV12" the low three bytes are Y, U, V; for "ARGB" 0xAARRGGBB; for "RB10" the packed value;
// for "RGB " 0xRRGGBB. RGB rows are stored top first, or last row first with `bottomUp`.
class TestVideoSource : public scombase::CUnknown,
                        public ICaptureStreamEx,
                        public ICaptureStreamControl,
                        public ICaptureStreamProperty {
public:
    DECLARE_IUNKNOWN

    struct Config {
        uint32_t fourcc = 0;
        int width = 0;
        int height = 0;
        int sourceWidth = 0; // StreamInfo's size before scaling; 0: the frame size
        int sourceHeight = 0;
        int32_t kind = 1; // property 0
        bool bottomUp = false;
        int availableFrames = -1; // LockFrame gives no frame after this many; -1 without end
        int missingFirst = 0;     // the first this many LockFrame calls give no frame
        int32_t mediaType = 2;    // StreamInfo's kind; 3 with the two audio values below
        int sampleRate = 0;
        int channels = 0;
        bool controllable = true; // answers ICaptureStreamControl
        bool failStart = false;   // Start answers 0x80000008
    };

    explicit TestVideoSource(Config config);

    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    HRESULT Init() override { return S_OK; }
    HRESULT Start() override;
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    HRESULT GetStreamInfo(StreamInfo* info) override;
    HRESULT Control(int code, void* value) override;
    HRESULT GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value) override;

    // The picture: (frame index, x, y) to a pixel value as described above. Default: greyLevel.
    std::function<uint32_t(int index, int x, int y)> pixel;
    // Called with the frame index before the frame is rendered (on the consumer's thread).
    std::function<void(int index)> onLock;
    // Called with every control code and its value, on the caller's thread.
    std::function<void(int code, void* value)> onControl;
    // Called with the rendered frame, which it may change for that frame only.
    std::function<void(int index, MEDIA_FRAME& frame)> onFrame;

    int locks() const { return m_locks.load(); }
    int framesGiven() const { return m_given.load(); }
    int stops() const { return m_stops.load(); }
    // A pixel of frame `index` as the source renders it (Y, U, V for "YV12").
    uint32_t pixelOf(int index, int x, int y) const;

    const Config& config() const { return m_config; }
    MEDIA_FRAME& frame() { return m_frame; }

private:
    void render(int index);

    Config m_config;
    MEDIA_FRAME m_frame{};
    MEDIA_FRAME m_template{}; // what every frame starts from, whatever onFrame changed before
    std::vector<uint8_t> m_pixels;
    std::atomic<int> m_locks{0};
    std::atomic<int> m_given{0};
    std::atomic<int> m_stops{0};
};

// One packet as the recording stream received it.
struct RecordedPacket {
    std::vector<uint8_t> data;
    int64_t pts = 0;
    int64_t dts = 0;
    int32_t duration = 0;
    int32_t keyFrame = 0;
    uint32_t frameForm = 0;
    uint32_t mediaType = 0;
    std::vector<int> sizes; // an audio packet's list: the count, then each packet's size
};

// An elementary stream that keeps copies of what it is given. Any thread may write.
class RecordingStream : public scombase::CUnknown, public ICaptureESStream {
public:
    DECLARE_IUNKNOWN
    RecordingStream() : CUnknown(nullptr) {}

    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;
    HRESULT WriteFrame(MEDIA_FRAME* frame, int* sizes) override;
    HRESULT SetExtradata(_EncoderExtradata* extradata) override;
    HRESULT GetExtradata(_EncoderExtradata** extradata) override;

    std::vector<RecordedPacket> packets() const;
    std::size_t packetCount() const;
    // H.264 parameter sets of the last SetExtradata as Annex B (start code before each).
    std::vector<uint8_t> annexBExtradata() const;
    // The single buffer of the last SetExtradata (an AudioSpecificConfig), and its record type.
    std::vector<uint8_t> singleExtradata() const;
    int32_t extradataRecordType() const;
    // Waits (real time, at most `timeoutMs`) until `count` packets have been written.
    bool waitForPackets(std::size_t count, int timeoutMs = 10000) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_written;
    std::vector<RecordedPacket> m_packets;
    std::vector<uint8_t> m_sps;
    std::vector<uint8_t> m_pps;
    std::vector<uint8_t> m_single;
    int32_t m_recordType = -1;
};

// A clock that moves only when told: NowNS starts at a fixed origin, which is also the first
// horizon. SleepToNS moves the time to the deadline at once, unless the deadline lies beyond the
// horizon, where it waits (in real time) until the test moves the horizon on. So a worker runs
// exactly up to a point of virtual time and stays there while the test looks at what it did.
class ManualClock : public CaptureClock {
public:
    static constexpr uint64_t kOrigin = 1000000000000ull;

    uint64_t NowNS() override;
    void SleepToNS(uint64_t deadlineNS) override;

    // Sleeps may go up to origin + `offsetNS`.
    void runUntil(uint64_t offsetNS);
    // No horizon any more.
    void release();
    void advance(uint64_t ns);
    // Waits (real time) until a sleeper is held at the horizon.
    bool waitUntilHeld(int timeoutMs = 10000);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint64_t m_now = kOrigin;
    uint64_t m_horizon = kOrigin; // held from the start until runUntil
    bool m_held = false;
    uint64_t m_heldTarget = 0;
};
