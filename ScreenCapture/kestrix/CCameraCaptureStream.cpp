/*
 * Offers cameras as capture streams whose frames the consumer pulls. FN_CSRefresh lists the usable
 * cameras with a session for each, and FN_CSCreate makes a stream that shares the session of a
 * listed camera. A stream goes from state 0 to 1 in Init and to 2 in Start; LockFrame then copies
 * samples from the output into the stream's buffer, and Control or the destructor brings the state
 * back to 0. m_lock guards a stream's state, format and buffer, while listLock guards the camera
 * list and the callback shared by the static functions. The session is stopped, and its outputs
 * added or removed, with m_lock released.
 */
#include "kestrix/CCameraCaptureStream.h"

#include "ComSupport/CaptureCodes.h"
#include "kestrix/CMyDeviceObserver.h"
#include "kestrix/CMyVideoOutput.h"
#include "kestrix/KestrixHelpers.h"
#include "kestrix/MFFiller.h"
#include "kestrix/VEC_SUBTYPE.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

using kestrix::CameraDevice;
using kestrix::CameraDeviceFormat;
using kestrix::CameraFrameRateRange;
using kestrix::CameraSession;

namespace {

// Times are in 100-ns units, so a second is 10,000,000 of them.
constexpr int64_t kTimeUnitsPerSecond = 10000000;
// 40 ms, or 25 frames a second, the same fallback that rateOfTime gives.
constexpr int64_t kDefaultTimePerFrame = 400000;
// LockFrame gives up after 1.5 seconds without a frame.
constexpr int64_t kLockFrameLimitUs = 1500000;
// The longest single wait for a frame signal, after which LockFrame checks its time limit again.
constexpr int64_t kFrameWaitMs = 50;
// A mode's time is truncated to whole 100-ns units, so its rate sits a hair off the nominal one
// (333333 is 30.00003 frames a second); half a frame is measured from the nominal rate, so that
// 29.5 still reaches a 30-frame mode.
constexpr double kRateSlack = 0.001;

// The camera list and the callback in force. The observer's handler reads both on its own thread
// while a refresh rebuilds the list, so both are guarded.
std::mutex& listLock()
{
    static std::mutex lock;
    return lock;
}
std::vector<CCSContext> g_vecCCSContext;
cb_param g_cbParam;
std::unique_ptr<CMyDeviceObserver> g_pDeviceObserver;

// 10^7 / rate truncated; an unlimited bound for a rate of 0.
int64_t timeOfRate(double rate)
{
    if (rate <= 0) {
        return std::numeric_limits<int64_t>::max();
    }
    // A rate of 30 gives 333333 and a rate of 15 gives 666666.
    return int64_t(double(kTimeUnitsPerSecond) / rate);
}

// The fastest rate gives the shortest time, so the bounds change places: a range of 15 to 30
// frames a second holds times from 333333 to 666666.
bool rangeHolds(const CameraFrameRateRange& range, int64_t time)
{
    return timeOfRate(range.maxFrameRate) <= time && time <= timeOfRate(range.minFrameRate);
}

// A time below 1 has no usable rate and reads as 25; 333333 reads as about 30.00003.
float rateOfTime(int64_t time)
{
    return time < 1 ? 25.0f : float(double(kTimeUnitsPerSecond) / double(time));
}

// Callers pass a list already swapped out of the global one, so listLock is not held while the
// sessions release their devices.
void removeInputs(std::vector<CCSContext>& list)
{
    for (CCSContext& camera : list) {
        if (camera.session) {
            camera.session->removeInput();
        }
    }
}

// Zeroes `values` up to the capacity in *count; false for a null count, or null values with room.
template <class T> bool prepareList(T* values, const int* count)
{
    // A null array is accepted when the capacity is 0 or less, because nothing is written to it
    // then.
    if (!count || (*count > 0 && !values)) {
        return false;
    }
    for (int i = 0; i < *count; ++i) {
        values[i] = T{};
    }
    return true;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

const CSContext CS_CONTEXT[1] = {
    {&CCameraCaptureStream::FN_CSRefresh, &CCameraCaptureStream::FN_CSGetCount, &CCameraCaptureStream::FN_CSGetCI,
     &CCameraCaptureStream::FN_CSCreate, &CCameraCaptureStream::FN_CSClear},
};

const CSSetCallback CS_SETCB[1] = {&CCameraCaptureStream::FN_CSSetCallback};

CCameraCaptureStream::CCameraCaptureStream(IUnknown* outer, int32_t index, std::shared_ptr<CameraSession> session)
    : CUnknown(outer), CCaptureStreamInfo(index), m_session(std::move(session))
{
    m_frame.mediaType = MEDIA_KIND_VIDEO;
    m_frame.frameForm = FRAME_FORM_YUV;
}

// Waits for the consumer to give back a locked frame before it takes the session apart, since that
// frame belongs to this object.
CCameraCaptureStream::~CCameraCaptureStream()
{
    stopAndWaitForFrame();
    // The session is stopped outside the stream lock: its frame thread may be waiting for that
    // lock to signal a frame, and the session waits for its frame thread.
    if (m_session) {
        m_session->stopRunning();
        // Set while Start's configuration lock is still held, which is the case when the stream
        // was not stopped through Control.
        if (m_configurationLocked) {
            if (auto device = m_session->inputDevice()) {
                device->unlockForConfiguration();
            }
        }
        // The session was given a plain pointer to the output, so it has to let go of it before
        // the output is destroyed.
        if (m_output) {
            m_session->removeOutput(m_output.get());
        }
    }
    m_output.reset();
}

// Each interface is cast to its own base before it is handed out, because with several bases the
// pointers differ. Other ids, IUnknown among them, go to CUnknown.
HRESULT CCameraCaptureStream::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    if (iid == uuidof_class<IVideoStreamCtrl>::get_guid()) {
        return scombase::GetInterface(static_cast<IVideoStreamCtrl*>(this), out);
    }
    if (iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
    }
    if (iid == uuidof_class<ICaptureStreamProperty>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamProperty*>(this), out);
    }
    if (iid == uuidof_class<ICaptureStreamControl>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamControl*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

bool CCameraCaptureStream::deviceUsable(const std::shared_ptr<CameraDevice>& device)
{
    return device && !device->isInUseByAnotherApplication() && !device->isSuspended() && device->isConnected();
}

// Turns the camera's formats into a flat list with one entry per code, size and frame time. A
// range adds its slowest rate and then the times from VEC_AVGTimePerFrame that it holds. For 15 to
// 30 frames a second that is 666666, plus the listed times from 333333 to 666666.
HRESULT CCameraCaptureStream::buildFormatList(std::vector<CSFormat>* list)
{
    list->clear();
    std::shared_ptr<CameraDevice> device = m_session ? m_session->inputDevice() : nullptr;
    if (!device) {
        return E_FAIL;
    }
    for (const CameraDeviceFormat& format : device->formats()) {
        const int32_t code = CameraSubtype::CodeOf(format.subtype);
        // Skips subtypes without a code, empty sizes and formats without a rate. The product is
        // taken in 64 bits so that a large size cannot overflow.
        if (code < 0 || int64_t(format.width) * format.height < 1 || format.ranges.empty()) {
            continue;
        }
        CSFormat entry;
        entry.code = code;
        entry.width = format.width;
        entry.height = format.height;
        entry.bits = CameraSubtype::BitsOfCode(code);
        for (const CameraFrameRateRange& range : format.ranges) {
            // A minimum rate of 0 would give an unlimited time, so the default of 400000 stands in
            // for it.
            entry.avgTimePerFrame = range.minFrameRate == 0 ? kDefaultTimePerFrame : timeOfRate(range.minFrameRate);
            list->push_back(entry);
            for (const int64_t time : VEC_AVGTimePerFrame) {
                if (rangeHolds(range, time)) {
                    entry.avgTimePerFrame = time;
                    list->push_back(entry);
                }
            }
        }
    }
    // A listed time can equal the slowest one, and ranges can overlap, so the same entry may occur
    // twice. Sorting brings equal entries together, which unique needs, and GetFormatList relies
    // on the order as well.
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
    return list->empty() ? E_FAIL : S_OK;
}

HRESULT CCameraCaptureStream::applyFormat(const CSFormat& format)
{
    std::shared_ptr<CameraDevice> device = m_session ? m_session->inputDevice() : nullptr;
    if (!device) {
        return E_FAIL;
    }
    for (const CameraDeviceFormat& candidate : device->formats()) {
        if (CameraSubtype::CodeOf(candidate.subtype) != format.code || candidate.width != format.width ||
            candidate.height != format.height || candidate.ranges.empty()) {
            continue;
        }
        for (const CameraFrameRateRange& range : candidate.ranges) {
            // The configuration lock comes last in the test, so it is requested just for a range
            // that holds the wanted time. If it is refused, the next range is tried.
            if (!rangeHolds(range, format.avgTimePerFrame) || !device->lockForConfiguration()) {
                continue;
            }
            device->setActiveFormat(candidate);
            device->setActiveVideoMinFrameDuration(range.minFrameDuration);
            device->unlockForConfiguration();
            return S_OK;
        }
        break;
    }
    return E_FAIL;
}

// Reads what the device is really set to. On false `format` is untouched, so Init keeps the entry
// it chose.
bool CCameraCaptureStream::readBackFormat(CSFormat* format)
{
    std::shared_ptr<CameraDevice> device = m_session ? m_session->inputDevice() : nullptr;
    CameraDeviceFormat active;
    if (!device || !device->activeFormat(&active)) {
        return false;
    }
    format->code = CameraSubtype::CodeOf(active.subtype);
    format->width = active.width;
    format->height = active.height;
    format->bits = CameraSubtype::BitsOf(active.subtype);
    const kestrix::CameraTime duration = device->activeVideoMinFrameDuration();
    // The product is 0 when either part is, which also rules out dividing by zero below.
    if (duration.value * duration.timescale == 0) {
        format->avgTimePerFrame = kDefaultTimePerFrame;
        return true;
    }
    // Whole division: 1/30 second gives 30 and a time of 333333, while 1001/30000 gives 29 and
    // 344827. A frame of 2 seconds gives 0 and keeps its own length, 20000000.
    const int64_t wholeFramesPerSecond = duration.timescale / duration.value;
    // A frame longer than a second has no whole frames a second: its own length is kept.
    format->avgTimePerFrame = wholeFramesPerSecond > 0 ? kTimeUnitsPerSecond / wholeFramesPerSecond
                                                       : kTimeUnitsPerSecond * duration.value / duration.timescale;
    return true;
}

// Gives the stream a fresh output, builds the format list and selects a first format, taking the
// state from 0 to 1. A stream already initialised or running is left as it is. After a stop it has
// to run again before Start.
HRESULT CCameraCaptureStream::Init()
{
    m_lock.Lock();
    if (m_state > 0) {
        m_lock.Unlock();
        return S_OK;
    }
    std::shared_ptr<CameraDevice> device = m_session ? m_session->inputDevice() : nullptr;
    const bool usable = deviceUsable(device);
    m_lock.Unlock();
    if (!usable) {
        return E_FAIL;
    }
    // Outputs join and leave the session outside the stream lock: a delivery in progress holds the
    // session's output list and waits for that lock. Only the controlling thread gets here, and
    // the consumer leaves the output alone while the stream is not running.
    if (m_output) {
        m_session->removeOutput(m_output.get());
        m_output.reset();
    }
    // The output receives the stream's lock and condition, through which it signals the arrival of
    // a frame to a waiting LockFrame.
    auto output = std::make_unique<CMyVideoOutput>(&m_lock, &m_frameCond);
    if (!m_session->addOutput(output.get())) {
        return E_FAIL;
    }
    m_lock.Lock();
    std::vector<CSFormat> list;
    const HRESULT built = buildFormatList(&list);
    if (FAILED(built)) {
        m_lock.Unlock();
        // The output is destroyed on return, so it must leave the session first, and with the
        // stream lock already released.
        m_session->removeOutput(output.get());
        return built;
    }
    const CSFormat* chosen = nullptr;
    // Codes in order of preference. LockFrame describes them as YV12 for 0, RGB for 4, YUY2 for 1
    // and H.264 for 6. The first list entry with the code is taken.
    for (const int code : {0, 4, 1, 6}) {
        auto match =
            std::find_if(list.begin(), list.end(), [code](const CSFormat& entry) { return entry.code == code; });
        if (match != list.end()) {
            chosen = &*match;
            break;
        }
    }
    // The list has at least one entry, because buildFormatList fails on an empty one.
    if (!chosen) {
        chosen = &list.front();
    }
    // A refusal is not fatal: the format read back next is what the stream goes by.
    applyFormat(*chosen);
    CSFormat current = *chosen;
    readBackFormat(&current);
    m_format = current;
    m_formats = std::move(list);
    m_output = std::move(output);
    m_state = 1;
    m_lock.Unlock();
    return S_OK;
}

// Needs state 1, so Init must have succeeded since the last stop. Starting a running stream
// succeeds without doing anything.
HRESULT CCameraCaptureStream::Start()
{
    m_lock.Lock();
    if (m_state == 2) {
        m_lock.Unlock();
        return S_OK;
    }
    std::shared_ptr<CameraDevice> device = m_session ? m_session->inputDevice() : nullptr;
    if (m_state != 1 || !deviceUsable(device)) {
        m_lock.Unlock();
        return E_FAIL;
    }
    // Held for as long as the stream runs. Control, the destructor or the failure path below
    // releases it, and the flag records whether there is something to release.
    m_configurationLocked = device->lockForConfiguration();
    if (device->isAutoWhiteBalanceSupported()) {
        device->setAutoWhiteBalance();
    }
    if (device->isAutoExposureSupported()) {
        device->setAutoExposure();
    }
    m_session->startRunning();
    // Whether the session came up is learned by asking it. On failure the state stays 1, so Start
    // can be tried again.
    if (!m_session->isRunning()) {
        if (m_configurationLocked) {
            device->unlockForConfiguration();
            m_configurationLocked = false;
        }
        m_lock.Unlock();
        return E_FAIL;
    }
    m_state = 2;
    m_lock.Unlock();
    return S_OK;
}

// Waits for a sample, copies it into m_buffer and returns the stream's own m_frame describing it.
// The next successful call reuses both, so the consumer has to finish with the frame and call
// UnlockFrame first.
HRESULT CCameraCaptureStream::LockFrame(MEDIA_FRAME** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    *frame = nullptr;
    m_lock.Lock();
    const int64_t started = VAVGetMicrosecond();
    if (m_state != 2) {
        m_lock.Unlock();
        return E_FAIL;
    }
    int64_t pts = 0;
    int32_t frameSize = 0;
    // The state is tested on each pass because the wait below releases the lock, and a stop may
    // come in then.
    while (m_state == 2) {
        if (VAVGetMicrosecond() - started > kLockFrameLimitUs) {
            m_lock.Unlock();
            return E_FAIL;
        }
        // Bytes in a raw picture: 1920x1080 at 12 bits is 3110400. The 64-bit product is checked
        // against the 32-bit sizes used below. A result of 0, as when bits is 0, means the output
        // has to tell the sample's size.
        const int64_t size = int64_t(m_format.width) * m_format.height * m_format.bits / 8;
        if (size > std::numeric_limits<int32_t>::max() || size < 0) {
            m_lock.Unlock();
            return E_FAIL;
        }
        if (size != 0) {
            // The buffer grows when needed and does not shrink, so frames of a steady size cause
            // no further allocation.
            if (m_bufferSize < size) {
                m_buffer.resize(size_t(size));
                m_bufferSize = int32_t(size);
            }
            pts = m_output->copyCurrentFrameToBufferInBufferSize(m_buffer.data(), m_format.width, m_format.height,
                                                                 m_format.code, unsigned(size));
            frameSize = int32_t(size);
        } else {
            // Passes the capacity in and gets the sample's size back. A pts of 0 with a size above
            // the capacity means that the sample did not fit.
            unsigned sampleSize = unsigned(m_bufferSize);
            pts = m_output->copyCurrentFrameToBufferOutBufferSize(m_buffer.data(), m_format.width, m_format.height,
                                                                  m_format.code, &sampleSize);
            if (pts == 0 && sampleSize > unsigned(m_bufferSize) &&
                sampleSize <= unsigned(std::numeric_limits<int32_t>::max())) {
                // A sample larger than the buffer: grow it and ask again for the same sample.
                m_buffer.resize(sampleSize);
                m_bufferSize = int32_t(sampleSize);
                // Asks again without waiting for a new signal; the state and the time limit are
                // still checked at the top.
                continue;
            }
            frameSize = int32_t(sampleSize);
        }
        if (pts != 0) {
            break;
        }
        // Lets the frame thread take the lock and signal. Without a signal it returns after 50 ms,
        // so the time limit is still noticed.
        m_frameCond.TimedWait(m_lock, kFrameWaitMs);
    }
    if (m_state != 2 || pts == 0) {
        m_lock.Unlock();
        return E_FAIL;
    }
    uint8_t* data = m_buffer.data();
    // The code decides how the bytes are described: planar or packed YUV, RGB with its bit depth,
    // or encoded data with its length.
    switch (m_format.code) {
    case 0:
        MFFiller::MFFillYUVData(&m_frame, YUV_IMAGE_FORMAT_YV12, data, m_format.width, m_format.height);
        break;
    case 1:
    case 2:
        MFFiller::MFFillYUVData(&m_frame, YUV_IMAGE_FORMAT_YUY2, data, m_format.width, m_format.height);
        break;
    case 3:
    case 4:
    case 5:
        MFFiller::MFFillRGBData(&m_frame, data, m_format.width, m_format.height, m_format.bits);
        break;
    case 6:
        MFFiller::MFFillEncodedData(&m_frame, IMAGE_FORMAT_H264, data, frameSize);
        break;
    case 7:
        MFFiller::MFFillEncodedData(&m_frame, IMAGE_FORMAT_MJPEG, data, frameSize);
        break;
    default:
        break;
    }
    m_frame.pts = pts;
    m_frame.dts = pts;
    m_frame.duration = int32_t(m_format.avgTimePerFrame);
    *frame = &m_frame;
    // Makes stopAndWaitForFrame hold back until UnlockFrame clears it. It is a flag and not a
    // count, so one UnlockFrame releases the frame however often it was locked.
    m_frameLocked = 1;
    m_lock.Unlock();
    return S_OK;
}

// The argument is not looked at, since a stream has a single frame to give back.
HRESULT CCameraCaptureStream::UnlockFrame(MEDIA_FRAME* /*frame*/)
{
    m_lock.Lock();
    m_frameLocked = 0;
    m_lock.Unlock();
    return S_OK;
}

// Shared body of the getters. `given` tells whether the caller's pointers are non-null, and `read`
// runs under the lock, so the fields it copies belong to the same format.
template <class Read> HRESULT CCameraCaptureStream::readCurrent(bool given, Read read)
{
    if (!given) {
        return E_POINTER;
    }
    m_lock.Lock();
    read();
    m_lock.Unlock();
    return S_OK;
}

HRESULT CCameraCaptureStream::GetStreamInfo(StreamInfo* info)
{
    return readCurrent(info, [this, info] {
        info->mediaType = MEDIA_KIND_VIDEO;
        info->fourcc = CameraSubtype::ValueOfCode(m_format.code);
        info->width = m_format.width;
        info->height = m_format.height;
    });
}

// Shared body of the setters: applies the first list entry that `match` accepts. The matcher runs
// under the lock and may read m_format. The current format changes after the device has accepted
// the new one, so a failure leaves it as it was.
template <class Match> HRESULT CCameraCaptureStream::applyFirst(Match match)
{
    m_lock.Lock();
    HRESULT result = E_FAIL;
    auto found = std::find_if(m_formats.begin(), m_formats.end(), match);
    if (found != m_formats.end()) {
        const CSFormat chosen = *found;
        result = applyFormat(chosen);
        if (SUCCEEDED(result)) {
            m_format = chosen;
        }
    }
    m_lock.Unlock();
    return result;
}

// Shared body of the list getters. *count is the capacity on entry and the number written on
// return, so with room for 2 and 5 results the first 2 are given. `add` writes at index `written`
// and returns false to skip an entry. prepareList must have accepted the count first.
template <class Add> void CCameraCaptureStream::collect(int* count, Add add)
{
    m_lock.Lock();
    int written = 0;
    for (const CSFormat& entry : m_formats) {
        if (written >= *count) {
            break;
        }
        if (add(entry, written)) {
            ++written;
        }
    }
    m_lock.Unlock();
    *count = written;
}

HRESULT CCameraCaptureStream::GetFormatList(int* formats, int* count)
{
    if (!prepareList(formats, count)) {
        return E_POINTER;
    }
    // The list is sorted by code: distinct codes stand next to each other.
    collect(count, [formats](const CSFormat& entry, int written) {
        if (written > 0 && formats[written - 1] == entry.code) {
            return false;
        }
        formats[written] = entry.code;
        return true;
    });
    return S_OK;
}

HRESULT CCameraCaptureStream::GetFormat(int* format)
{
    return readCurrent(format, [this, format] { *format = m_format.code; });
}

// Takes the first entry with the code, so the size and frame time may change along with it.
HRESULT CCameraCaptureStream::SetFormat(int format)
{
    return applyFirst([format](const CSFormat& entry) { return entry.code == format; });
}

HRESULT CCameraCaptureStream::GetSizeList(int* widths, int* heights, int* count)
{
    if (!prepareList(widths, count) || !prepareList(heights, count)) {
        return E_POINTER;
    }
    collect(count, [this, widths, heights](const CSFormat& entry, int written) {
        // Sizes are listed for the current code, so the answer changes after SetFormat.
        if (entry.code != m_format.code) {
            return false;
        }
        // A size recurs for its different frame times, so those already written are searched:
        // 640x480 at three rates is listed once.
        for (int i = 0; i < written; ++i) {
            if (widths[i] == entry.width && heights[i] == entry.height) {
                return false;
            }
        }
        widths[written] = entry.width;
        heights[written] = entry.height;
        return true;
    });
    return S_OK;
}

HRESULT CCameraCaptureStream::GetSize(int* width, int* height)
{
    return readCurrent(width && height, [this, width, height] {
        *width = m_format.width;
        *height = m_format.height;
    });
}

HRESULT CCameraCaptureStream::SetSize(int width, int height)
{
    // Keeps the code and takes the first frame time listed for the new size.
    return applyFirst([this, width, height](const CSFormat& entry) {
        return entry.code == m_format.code && entry.width == width && entry.height == height;
    });
}

HRESULT CCameraCaptureStream::GetFramerateList(float* rates, int* count)
{
    if (!prepareList(rates, count)) {
        return E_POINTER;
    }
    // Lists the rates of the current code and size. No search for repeats is needed, as
    // buildFormatList has removed equal entries.
    collect(count, [this, rates](const CSFormat& entry, int written) {
        if (entry.code != m_format.code || entry.width != m_format.width || entry.height != m_format.height) {
            return false;
        }
        rates[written] = rateOfTime(entry.avgTimePerFrame);
        return true;
    });
    return S_OK;
}

HRESULT CCameraCaptureStream::GetFramerate(float* rate)
{
    return readCurrent(rate, [this, rate] {
        *rate = m_format.avgTimePerFrame > 0 ? float(double(kTimeUnitsPerSecond) / double(m_format.avgTimePerFrame))
                                             : 25.0f;
    });
}

HRESULT CCameraCaptureStream::SetFramerate(float rate)
{
    return applyFirst([this, rate](const CSFormat& entry) {
        // Accepts a difference below 0.501. A request for 29.5 is about 0.50003 away from the
        // 30.00003 of a 30-frame mode and still matches. When several entries are close enough,
        // the first in the list wins.
        return entry.code == m_format.code && entry.width == m_format.width && entry.height == m_format.height &&
               std::abs(double(rateOfTime(entry.avgTimePerFrame)) - double(rate)) < 0.5 + kRateSlack;
    });
}

// Other properties also return S_OK, with the value left untouched.
HRESULT CCameraCaptureStream::GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value)
{
    if (property == CaptureStreamPropertySourceKind && value) {
        value->value = VAVStreamTypeCamera;
    }
    return S_OK;
}

// State 0 makes a waiting LockFrame give up and new calls fail. It then polls until the consumer
// has returned its frame, so it does not come back while a frame stays locked. The caller must not
// hold m_lock.
void CCameraCaptureStream::stopAndWaitForFrame()
{
    m_lock.Lock();
    m_state = 0;
    while (m_frameLocked) {
        // Let the consumer's UnlockFrame in, then look again.
        m_lock.Unlock();
        sleepMs(2);
        m_lock.Lock();
        // Set again because the lock was open during the sleep, and Init or Start could have
        // raised the state.
        m_state = 0;
    }
    m_lock.Unlock();
}

// Acts on the stop code and accepts others without effect. The output stays with the session until
// the next Init or the destructor removes it.
HRESULT CCameraCaptureStream::Control(int code, void* /*value*/)
{
    if (code != CAPTURE_CONTROL_STOP) {
        return S_OK;
    }
    stopAndWaitForFrame();
    if (m_session) {
        m_session->stopRunning();
        if (m_configurationLocked) {
            if (auto device = m_session->inputDevice()) {
                device->unlockForConfiguration();
            }
            // Cleared so that the destructor does not unlock the device a second time.
            m_configurationLocked = false;
        }
    }
    return S_OK;
}

// Empties the list, releases the old cameras' inputs and then builds a new list from the devices
// present. If the devices cannot be read, the list stays empty. Streams made earlier keep their
// session alive through their own pointer.
int CCameraCaptureStream::FN_CSRefresh()
{
    std::vector<CCSContext> old;
    {
        std::lock_guard guard(listLock());
        old.swap(g_vecCCSContext);
    }
    removeInputs(old);
    old.clear();

    std::vector<std::shared_ptr<CameraDevice>> devices;
    if (!KestrixCameraBackend().devices(&devices)) {
        return E_FAIL;
    }
    std::vector<CCSContext> cameras;
    for (const std::shared_ptr<CameraDevice>& device : devices) {
        // The same conditions as deviceUsable, so a listed camera passed them at the time of the
        // refresh.
        if (!device || device->isInUseByAnotherApplication() || device->isSuspended() || !device->isConnected()) {
            continue;
        }
        CCSContext camera;
        camera.info.kind = 1;
        // The index is the camera's place in the finished list. If the second of three devices
        // gets no session, the third takes index 1.
        camera.info.index = int32_t(cameras.size());
        Char2WChar(device->localizedName().c_str(), camera.info.name, 256);
        Char2WChar(device->uniqueID().c_str(), camera.info.uniqueId, 256);
        camera.session = KestrixCameraBackend().createSession(device);
        if (camera.session) {
            cameras.push_back(std::move(camera));
        }
    }
    // The list was built without the lock and goes in as a whole, so readers do not see it half
    // filled.
    std::lock_guard guard(listLock());
    g_vecCCSContext = std::move(cameras);
    return S_OK;
}

int CCameraCaptureStream::FN_CSGetCount()
{
    std::lock_guard guard(listLock());
    return int(g_vecCCSContext.size());
}

int CCameraCaptureStream::FN_CSGetCI(int index, Capture_Info* info)
{
    std::lock_guard guard(listLock());
    if (!info || index < 0 || size_t(index) >= g_vecCCSContext.size()) {
        return E_FAIL;
    }
    *info = g_vecCCSContext[size_t(index)].info;
    return S_OK;
}

int CCameraCaptureStream::FN_CSCreate(int index, IUnknown** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    std::shared_ptr<CameraSession> session;
    {
        std::lock_guard guard(listLock());
        if (index < 0 || size_t(index) >= g_vecCCSContext.size()) {
            return E_FAIL;
        }
        // Copies the shared pointer under the lock, so a refresh right after this cannot destroy
        // the session before the stream holds it.
        session = g_vecCCSContext[size_t(index)].session;
    }
    auto* stream = new CCameraCaptureStream(nullptr, index, std::move(session));
    // There is no outer object, so the caller receives the stream's own IUnknown and asks it for
    // the other interfaces.
    return stream->NonDelegatingQueryInterface(uuidof_class<IUnknown>::get_guid(), reinterpret_cast<void**>(out));
}

int CCameraCaptureStream::FN_CSSetCallback(void* parameter, CaptureDeviceCallback callback)
{
    {
        std::lock_guard guard(listLock());
        // Stored before the observer starts, so its first event already finds the callback. The
        // observer keeps the address of g_cbParam, so a later call changes the callback without a
        // new observer.
        g_cbParam.parameter = parameter;
        g_cbParam.callback = callback;
    }
    if (!g_pDeviceObserver) {
        g_pDeviceObserver = std::make_unique<CMyDeviceObserver>(&g_cbParam);
        g_pDeviceObserver->start();
    }
    return S_OK;
}

int CCameraCaptureStream::FN_CSClear()
{
    // The observer goes first, before the callback and the list it reads are cleared. listLock is
    // not held meanwhile, because the observer's handler takes it.
    if (g_pDeviceObserver) {
        g_pDeviceObserver->stop();
        g_pDeviceObserver.reset();
    }
    std::vector<CCSContext> old;
    {
        std::lock_guard guard(listLock());
        old.swap(g_vecCCSContext);
        g_cbParam = cb_param{};
    }
    removeInputs(old);
    return S_OK;
}

// Gives code outside the anonymous namespace the mutex that guards the list and the callback.
std::mutex& CCameraCaptureStream::ListLock()
{
    return listLock();
}

// Compares against the devices now attached to the listed sessions, so a camera whose session has
// no input does not count. It takes listLock itself, so the caller must not hold it.
bool CCameraCaptureStream::IsListedCamera(const std::string& uniqueID)
{
    std::lock_guard guard(listLock());
    for (const CCSContext& camera : g_vecCCSContext) {
        std::shared_ptr<CameraDevice> device = camera.session ? camera.session->inputDevice() : nullptr;
        if (device && device->uniqueID() == uniqueID) {
            return true;
        }
    }
    return false;
}
