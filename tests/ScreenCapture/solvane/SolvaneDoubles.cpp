/*
 * Stands in for the parts around a capture filter: a source that renders predictable pictures, a
 * stream that stores what it receives, and a clock under the test's control. A filter locks a
 * frame from the source, which renders it into one buffer that is used again for each frame, and
 * writes packets to the stream, which copies them under its mutex. The clock holds a sleeping
 * worker at a horizon until the test moves it on. Tests therefore move the horizon, wait until the
 * worker is held, and only then look at the packets.
 */
#include "SolvaneDoubles.h"

#include "ComSupport/CaptureCodes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

// Lays out the buffer once. A YV12 frame of 320x240 gets strides of 336 and 168, so 80640 luma
// bytes and twice 20160 chroma bytes. The padding exposes a consumer that takes the width for the
// stride, and odd sizes round the chroma up. Other formats keep an empty buffer and a zeroed
// frame.
TestVideoSource::TestVideoSource(Config config) : CUnknown(nullptr), m_config(config)
{
    m_frame.mediaType = MEDIA_KIND_VIDEO;
    const int width = config.width;
    const int height = config.height;
    if (config.fourcc == FourCC::YV12) {
        const int lumaStride = width + 16;
        const int chromaStride = (width + 1) / 2 + 8;
        const std::size_t lumaBytes = std::size_t(lumaStride) * height;
        const std::size_t chromaBytes = std::size_t(chromaStride) * ((height + 1) / 2);
        m_pixels.assign(lumaBytes + 2 * chromaBytes, 0);
        m_frame.frameForm = FRAME_FORM_YUV;
        m_frame.yuv.layout = YUV_LAYOUT_YV12;
        m_frame.yuv.plane[0] = m_pixels.data();
        m_frame.yuv.plane[1] = m_pixels.data() + lumaBytes;
        m_frame.yuv.plane[2] = m_pixels.data() + lumaBytes + chromaBytes;
        m_frame.yuv.width = width;
        m_frame.yuv.height = height;
        m_frame.yuv.stride[0] = lumaStride;
        m_frame.yuv.stride[1] = chromaStride;
        m_frame.yuv.stride[2] = chromaStride;
    } else if (config.fourcc == FourCC::ARGB || config.fourcc == FourCC::RB10 || config.fourcc == FourCC::RGB) {
        const int bytesPerPixel = config.fourcc == FourCC::RGB ? 3 : 4;
        m_pixels.assign(std::size_t(width) * bytesPerPixel * height, 0);
        m_frame.frameForm = FRAME_FORM_RGB;
        m_frame.rgb.header.biSize = sizeof(MEDIA_BITMAP_HEADER);
        m_frame.rgb.header.biWidth = width;
        m_frame.rgb.header.biHeight = height;
        m_frame.rgb.header.biPlanes = 1;
        m_frame.rgb.header.biBitCount = uint16_t(bytesPerPixel * 8);
        m_frame.rgb.header.biSizeImage = uint32_t(m_pixels.size());
        m_frame.rgb.pixels = m_pixels.data();
    }
    // The template holds pointers into m_pixels, so that vector must not be resized from here on.
    m_template = m_frame;
}

HRESULT TestVideoSource::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
    }
    // With `controllable` off, the request falls through to the base class, as for a source
    // without the control interface.
    if (out && m_config.controllable && iid == uuidof_class<ICaptureStreamControl>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamControl*>(this), out);
    }
    if (out && iid == uuidof_class<ICaptureStreamProperty>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamProperty*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT TestVideoSource::Start()
{
    return m_config.failStart ? E_FAIL : S_OK;
}

// Tests call this for the expected value and render calls it for the real one, so both agree by
// construction.
uint32_t TestVideoSource::pixelOf(int index, int x, int y) const
{
    if (pixel) {
        return pixel(index, x, y);
    }
    const uint32_t grey = greyLevel(index);
    switch (m_config.fourcc) {
    case FourCC::YV12:
        // 0x80 in both chroma bytes is neutral, so the picture is pure grey.
        return grey | 0x80u << 8 | 0x80u << 16;
    case FourCC::RB10:
        // Scales 8 bits to 10: grey 40 becomes 160 in each of the three fields.
        return grey * 4 | (grey * 4) << 10 | (grey * 4) << 20;
    case FourCC::RGB:
        return grey | grey << 8 | grey << 16;
    default:
        return grey | grey << 8 | grey << 16 | 0xFFu << 24;
    }
}

void TestVideoSource::render(int index)
{
    const int width = m_config.width;
    const int height = m_config.height;
    // Starting from the template undoes what onFrame changed in the previous frame, pointers and
    // sizes included.
    m_frame = m_template;
    // The stamp is the bare frame index, not a time.
    m_frame.pts = index;
    m_frame.dts = index;
    if (m_config.fourcc == FourCC::YV12) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t v = pixelOf(index, x, y);
                m_frame.yuv.plane[0][y * m_frame.yuv.stride[0] + x] = uint8_t(v);
                // Each 2x2 block takes its chroma from its top left pixel; the other three values
                // are ignored.
                if (x % 2 == 0 && y % 2 == 0) {
                    m_frame.yuv.plane[1][(y / 2) * m_frame.yuv.stride[1] + x / 2] = uint8_t(v >> 8);
                    m_frame.yuv.plane[2][(y / 2) * m_frame.yuv.stride[2] + x / 2] = uint8_t(v >> 16);
                }
            }
        }
    } else if (m_frame.frameForm == FRAME_FORM_RGB && !m_pixels.empty()) {
        const int bytesPerPixel = m_config.fourcc == FourCC::RGB ? 3 : 4;
        for (int y = 0; y < height; ++y) {
            // With 48 rows stored bottom up, picture row 0 goes to buffer row 47.
            const int row = m_config.bottomUp ? height - 1 - y : y;
            uint8_t* line = m_pixels.data() + std::size_t(row) * width * bytesPerPixel;
            for (int x = 0; x < width; ++x) {
                const uint32_t v = pixelOf(index, x, y);
                // Copies the low bytes of the value: on a little-endian machine 0xAARRGGBB is
                // stored as B, G, R, A, and the 24-bit format drops the top byte.
                std::memcpy(line + std::size_t(x) * bytesPerPixel, &v, std::size_t(bytesPerPixel));
            }
        }
    }
}

// Two counters run here: m_locks counts calls, m_given counts delivered frames. With missingFirst
// = 2, calls 0 and 1 return S_OK and a null frame, and call 2 delivers frame 0. onLock gets the
// call number and onFrame the frame number. The returned frame belongs to the source and is
// overwritten by the next delivery.
HRESULT TestVideoSource::LockFrame(MEDIA_FRAME** frame)
{
    const int index = m_locks.fetch_add(1);
    if (onLock) {
        onLock(index);
    }
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    const int given = m_given.load();
    if (index < m_config.missingFirst || (m_config.availableFrames >= 0 && given >= m_config.availableFrames)) {
        return S_OK;
    }
    render(given);
    if (onFrame) {
        onFrame(given, m_frame);
    }
    m_given.fetch_add(1);
    *frame = &m_frame;
    return S_OK;
}

HRESULT TestVideoSource::UnlockFrame(MEDIA_FRAME*)
{
    return S_OK;
}

HRESULT TestVideoSource::GetStreamInfo(StreamInfo* info)
{
    if (!info) {
        return E_POINTER;
    }
    info->mediaType = m_config.mediaType;
    info->sampleRate = m_config.sampleRate;
    info->channels = m_config.channels;
    info->fourcc = m_config.fourcc;
    info->width = m_config.width;
    info->height = m_config.height;
    // A source size of 0 means no scaling, so the frame size is reported for both.
    info->sourceWidth = m_config.sourceWidth ? m_config.sourceWidth : m_config.width;
    info->sourceHeight = m_config.sourceHeight ? m_config.sourceHeight : m_config.height;
    return S_OK;
}

HRESULT TestVideoSource::Control(int code, void* value)
{
    if (onControl) {
        onControl(code, value);
    }
    if (code == CAPTURE_CONTROL_STOP) {
        m_stops.fetch_add(1);
    }
    return S_OK;
}

// The property asked for is ignored: the answer is `kind` whichever one it is.
HRESULT TestVideoSource::GetProperty(CaptureStreamPropertyEnum, _CaptureStreamProperty* value)
{
    if (!value) {
        return S_FALSE;
    }
    value->value = m_config.kind;
    return S_OK;
}

HRESULT RecordingStream::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureESStream>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureESStream*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

// Copies the payload because the frame's buffers stay with the caller. The copy is made before the
// lock is taken, so the mutex covers just the append.
HRESULT RecordingStream::WriteFrame(MEDIA_FRAME* frame, int* sizes)
{
    if (!frame) {
        return E_POINTER;
    }
    RecordedPacket packet;
    packet.mediaType = frame->mediaType;
    if (frame->mediaType == MEDIA_KIND_AUDIO) {
        if (frame->audio.data && frame->audio.size > 0) {
            packet.data.assign(frame->audio.data, frame->audio.data + frame->audio.size);
        }
        if (sizes && sizes[0] >= 0) {
            // The list starts with its own count, so {2, 100, 120} is copied as three numbers.
            packet.sizes.assign(sizes, sizes + 1 + sizes[0]);
        }
    } else if ((frame->mediaType == MEDIA_KIND_EVENT || frame->frameForm == FRAME_FORM_ENCODED) &&
               frame->encoded.data && frame->encoded.size > 0) {
        packet.data.assign(frame->encoded.data, frame->encoded.data + frame->encoded.size);
    }
    packet.pts = frame->pts;
    packet.dts = frame->dts;
    packet.duration = frame->duration;
    packet.keyFrame = frame->encoded.keyFrame;
    packet.frameForm = frame->frameForm;
    {
        std::lock_guard lock(m_mutex);
        m_packets.push_back(std::move(packet));
    }
    m_written.notify_all();
    return S_OK;
}

// Each kind replaces only its own buffers, so a single buffer leaves earlier parameter sets in
// place. A null pointer changes nothing and still returns S_OK.
HRESULT RecordingStream::SetExtradata(_EncoderExtradata* extradata)
{
    std::lock_guard lock(m_mutex);
    if (extradata) {
        m_recordType = extradata->recordType;
    }
    if (extradata && extradata->kind == EXTRADATA_SINGLE) {
        m_single.assign(extradata->buffer1, extradata->buffer1 + extradata->length1);
    }
    if (extradata && extradata->kind == EXTRADATA_SPS_PPS) {
        m_sps.assign(extradata->buffer1, extradata->buffer1 + extradata->length1);
        m_pps.assign(extradata->buffer2, extradata->buffer2 + extradata->length2);
    }
    return S_OK;
}

HRESULT RecordingStream::GetExtradata(_EncoderExtradata** extradata)
{
    if (extradata) {
        *extradata = nullptr;
    }
    return S_FALSE;
}

std::vector<RecordedPacket> RecordingStream::packets() const
{
    std::lock_guard lock(m_mutex);
    return m_packets;
}

std::vector<uint8_t> RecordingStream::singleExtradata() const
{
    std::lock_guard lock(m_mutex);
    return m_single;
}

int32_t RecordingStream::extradataRecordType() const
{
    std::lock_guard lock(m_mutex);
    return m_recordType;
}

std::size_t RecordingStream::packetCount() const
{
    std::lock_guard lock(m_mutex);
    return m_packets.size();
}

std::vector<uint8_t> RecordingStream::annexBExtradata() const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> out;
    for (const auto* set : {&m_sps, &m_pps}) {
        if (!set->empty()) {
            // The four-byte start code goes before each set; an empty set is left out together
            // with its code.
            out.insert(out.end(), {0, 0, 0, 1});
            out.insert(out.end(), set->begin(), set->end());
        }
    }
    return out;
}

bool RecordingStream::waitForPackets(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_written.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_packets.size() >= count; });
}

uint64_t ManualClock::NowNS()
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

// With the horizon at origin + 160 ms, a sleep to 200 ms is held and announced to waitUntilHeld.
// runUntil(200 ms) lets it go, and the time becomes 200 ms. The deadline is compared with the
// horizon, not with the current time.
void ManualClock::SleepToNS(uint64_t deadlineNS)
{
    std::unique_lock lock(m_mutex);
    if (deadlineNS > m_horizon) {
        m_held = true;
        m_heldTarget = deadlineNS;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return deadlineNS <= m_horizon; });
        m_held = false;
    }
    // Time never runs backwards: after advance has passed the deadline, the later time stays.
    m_now = std::max(m_now, deadlineNS);
}

// The offset counts from the origin, not from the current time.
void ManualClock::runUntil(uint64_t offsetNS)
{
    {
        std::lock_guard lock(m_mutex);
        m_horizon = kOrigin + offsetNS;
    }
    m_changed.notify_all();
}

void ManualClock::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_horizon = UINT64_MAX;
    }
    m_changed.notify_all();
}

// Moves the time alone. The horizon stays, so a held sleeper remains held even if the time is now
// past its deadline.
void ManualClock::advance(uint64_t ns)
{
    std::lock_guard lock(m_mutex);
    m_now += ns;
}

// m_held stays true until the woken sleeper gets the mutex again. Comparing its target with the
// horizon stops a call made right after runUntil from taking that old hold for a new one.
bool ManualClock::waitUntilHeld(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_held && m_heldTarget > m_horizon; });
}
