/*
 * Turns the pictures of an X11 screen session into frames in one shared record. The controlling
 * thread stores settings and calls init, which fixes them for a new session and waits for its
 * first frame. The session's thread calls back in with each grab, which is scaled if needed,
 * converted into the record under `_mutex` and passed to the callback, if one is set. Pulling
 * consumers read the same record under that mutex. Uninit stops the session but leaves the last
 * frame readable.
 */
#include "drovane/CaptureSourceAVF.h"

#include "ComSupport/CaptureCodes.h"
#include "Scribbal/QVLogEx.h"
#include "drovane/DrovaneExports.h"
#include "drovane/ScreenFrameFormat.h"
#include "drovane/X11ScreenSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

CaptureSourceAVF::CaptureSourceAVF() : _color(FourCC::NV12) {}

CaptureSourceAVF::~CaptureSourceAVF()
{
    // The session calls into this object from its own thread, so it has to stop before the members
    // go.
    Uninit();
}

int CaptureSourceAVF::init(int displayIndex)
{
    if (_session) {
        Uninit();
    }
    {
        std::lock_guard lock(_mutex);
        // A callback does not survive a restart; whoever wants pushes sets it again after init.
        // `_firstFrame` is cleared because the record of an earlier session stays and cannot show
        // whether the new one has delivered.
        _framecallbackFn = nullptr;
        _userData = nullptr;
        _firstFrame = _sessionFailed = false;
    }
    {
        std::lock_guard lock(_sizeMutex);
        _sessionOpened = false;
    }
    // Layout and scale are settled before Start, since the session's thread reads them without a
    // lock.
    _sessionLayout = ScreenFrameFormat::LayoutOfColor(_color);
    if (_sessionLayout < 0) {
        QVLogEx(L"[CaptureSourceAVF]init: unknown colour 0x%08x", _color);
        return 0;
    }
    // A factor of 1.005 counts as 1 and skips the scaling pass; 0.5 is applied.
    _scaling = _scaleFactor > 0.01f && _scaleFactor <= 2.0f && std::fabs(_scaleFactor - 1.0f) > 0.01f;
    _appliedScale = _scaling ? _scaleFactor : 1.0f;

    X11ScreenSession::Settings settings;
    settings.displayIndex = displayIndex;
    settings.crop = _crop;
    settings.frameDurationNum = _fpsNum;
    settings.frameDurationDen = _fpsDen;
    // The cast has to be made here: the sink is a private base, and code inside make_unique could
    // not convert to it.
    _session = std::make_unique<X11ScreenSession>(settings, static_cast<ScreenSessionSink*>(this));
    if (!_session->Start()) {
        _session.reset();
        return 0;
    }
    bool arrived = false;
    {
        std::unique_lock lock(_mutex);
        // Wakes on a first frame, a failure or the timeout; the last test makes a failure without
        // a frame count as not arrived.
        arrived = _cond.wait_for(lock, std::chrono::milliseconds(kFirstFrameTimeoutMs), [this] {
            return _firstFrame || _sessionFailed;
        }) && _firstFrame;
    }
    if (!arrived) {
        QVLogEx(L"[CaptureSourceAVF]init: no frame from display %d", displayIndex);
        // Runs after the lock's scope has ended: stopping waits for the session's thread, which
        // may itself need `_mutex` to finish a delivery.
        Uninit();
        return 0;
    }
    _bInitted = true;
    return 1;
}

void CaptureSourceAVF::SetCrop(const tagRECT* crop)
{
    if (crop) {
        _crop = *crop;
    }
}

void CaptureSourceAVF::SetFrameCallback(CSFrameCallback callback, void* userData)
{
    std::lock_guard lock(_mutex);
    _framecallbackFn = callback;
    _userData = userData;
}

_CSCaptureFrame* CaptureSourceAVF::LockFrame()
{
    _mutex.lock();
    return _frameTemp.get();
}

void CaptureSourceAVF::UnlockFrame()
{
    _mutex.unlock();
}

void CaptureSourceAVF::SetColor(uint32_t fourcc)
{
    _color = fourcc;
}

void CaptureSourceAVF::SetFPS(double fps)
{
    // Below 1, not a number, or beyond what the duration's time scale holds: ignored.
    if (!(fps >= 1) || fps * 1001 > double(INT32_MAX)) {
        return;
    }
    // The pair is a frame's duration in seconds, so 1001/30000 is about 33.37 ms. The first match
    // within 0.1 wins.
    if (std::fabs(fps - 29.97) < 0.1) {
        _fpsNum = 1001;
        _fpsDen = 30000;
    } else if (std::fabs(fps - 23.97) < 0.1) {
        _fpsNum = 1001;
        _fpsDen = 24000;
    } else if (std::fabs(fps - 30) < 0.1) {
        _fpsNum = 1;
        _fpsDen = 30;
    } else if (std::fabs(fps - 60) < 0.1) {
        _fpsNum = 1;
        _fpsDen = 60;
    } else {
        // For other rates the denominator carries the rate: 25 gives 1001/25025, exactly 0.04 s. A
        // fraction is cut off, so 12.5 gives 1001/12512.
        _fpsNum = 1001;
        _fpsDen = int32_t(fps * 1001);
    }
}

void CaptureSourceAVF::SetScaleFactor(float factor)
{
    if (factor > 0.01f && factor <= 2.0f) {
        _scaleFactor = factor;
    }
}

// Must not be called by a thread that holds the frame lock, as a delivery waiting for `_mutex`
// would then never end.
void CaptureSourceAVF::Uninit()
{
    if (_session) {
        _session->Stop();
        _session.reset();
    }
    _bInitted = false;
}

void CaptureSourceAVF::GetSourceWidth(int* width, int* height)
{
    // Not the frame mutex: callers ask while they hold the frame.
    std::lock_guard lock(_sizeMutex);
    const tagRECT crop = _sessionOpened ? _sourceCrop : _crop;
    // The edges are inclusive, hence the 1: left 0 and right 1919 make a width of 1920.
    if (width) {
        *width = crop.right - crop.left + 1;
    }
    if (height) {
        *height = crop.bottom - crop.top + 1;
    }
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
void CaptureSourceAVF::DoAVFCleanStaff()
{
    // The scaled picture is the session thread's alone, and this is its last call.
    std::vector<uint8_t>().swap(_scaled);
}

void CaptureSourceAVF::ScreenSessionOpened(const DisplayBounds& display, const tagRECT& completedCrop)
{
    QVLogEx(L"window width:%f height:%f", double(display.width), double(display.height));
    std::lock_guard lock(_sizeMutex);
    _sourceCrop = completedCrop;
    _sessionOpened = true;
}

void CaptureSourceAVF::ScreenSessionGrabbed(const uint8_t* bgrx, int stride, int width, int height)
{
    const uint8_t* picture = bgrx;
    int pictureStride = stride;
    int outWidth = width;
    int outHeight = height;
    // Scaling is done before `_mutex` is taken, so consumers are held up only for the conversion.
    if (_scaling) {
        // Rounded to the nearest pixel but at least 1: width 1366 at 0.5 gives 683, while width 10
        // at 0.02 would round to 0 and becomes 1.
        outWidth = std::max(1, int(std::lround(double(width) * _appliedScale)));
        outHeight = std::max(1, int(std::lround(double(height) * _appliedScale)));
        _scaled.resize(std::size_t(outWidth) * std::size_t(outHeight) * 4);
        ScreenFrameFormat::ScaleBgrx(bgrx, stride, width, height, _scaled.data(), outWidth, outHeight);
        picture = _scaled.data();
        pictureStride = 4 * outWidth;
    }
    const int32_t layout = _sessionLayout;
    const ScreenFrameFormat::Plan plan = ScreenFrameFormat::PlanOf(layout, outWidth, outHeight);
    if (plan.planeCount == 0) {
        return;
    }

    std::lock_guard lock(_mutex);
    if (!_frameTemp) {
        _frameTemp = std::make_unique<_CSCaptureFrame>();
    }
    // A frame larger than the ones before (another crop or scale) gets a larger buffer; the record
    // then points into the new one, and consumers only ever see it under the mutex.
    if (_frameBuffer.size() < plan.bytes) {
        _frameBuffer.resize(plan.bytes);
    }
    ScreenFrameFormat::ConvertInto(*_frameTemp, plan, layout, _frameBuffer.data(), picture, pictureStride, outWidth,
                                   outHeight);
    // init does not reset the counter, so numbers go on rising across restarts.
    _frameTemp->sequence = int64_t(_inc++);
    if (_framecallbackFn) {
        _framecallbackFn(_userData, _frameTemp.get());
    }
    if (!_firstFrame) {
        _firstFrame = true;
        _cond.notify_all();
    }
}

// Lets a waiting init give up at once instead of sitting out the timeout.
void CaptureSourceAVF::ScreenSessionFailed(const std::wstring& reason)
{
    QVLogEx(L"[CaptureSourceAVF]screen session failed: %ls", reason.c_str());
    std::lock_guard lock(_mutex);
    _sessionFailed = true;
    _cond.notify_all();
}

void CaptureSourceAVF::ScreenSessionEnded()
{
    AVFCleanStaff(this);
}
