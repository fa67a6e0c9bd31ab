#pragma once

#include "ComSupport/tagRECT.h"
#include "drovane/ScreenGeometry.h"
#include "drovane/ScreenSessionSink.h"
#include "drovane/_CSCaptureFrame.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class X11ScreenSession;

// Push-mode callback: user data, then the frame, valid for the call. Called on the capture thread
// with the source's mutex held: it must not take the source's frame lock.
typedef void (*CSFrameCallback)(void* userData, _CSCaptureFrame* frame);

// One display captured as a stream of frames. `init` starts an X11 screen session and returns once
// its first frame is there; every frame is converted into the one shared frame record (pull mode:
// LockFrame / UnlockFrame), or handed to the frame callback (push mode).
//
// Settings (crop, colour, rate, scale) take effect at the next `init`. Defaults: no callback, crop
// all zero (the whole display), cursor never captured, colour "NV12", 60 frames a second, scale 1.
//
// Threads: the controlling thread calls init, Uninit and the setters; consumers lock the frame from
// any thread; frames are made on the session's thread. `_mutex` guards the record, its buffer and
// the callback; a consumer holding it holds delivery back, and slots missed that way are skipped.
class CaptureSourceAVF : private ScreenSessionSink {
public:
    // How long `init` waits for the first frame.
    static constexpr int kFirstFrameTimeoutMs = 5000;

    CaptureSourceAVF();
    ~CaptureSourceAVF() override;
    CaptureSourceAVF(const CaptureSourceAVF&) = delete;
    CaptureSourceAVF& operator=(const CaptureSourceAVF&) = delete;

    // Starts capturing display `displayIndex` (an index beyond the list, or negative, is the
    // primary display): 1 once the first frame is in the record; 0 for an unknown colour, without
    // an X display, for a crop outside the display, or when no frame came within
    // kFirstFrameTimeoutMs (the session is stopped then). A running session is stopped first.
    int init(int displayIndex);
    void SetCrop(const tagRECT* crop);
    void SetFrameCallback(CSFrameCallback callback, void* userData);
    // Takes the mutex and answers the frame record (null before the first frame); the mutex stays
    // held until UnlockFrame.
    _CSCaptureFrame* LockFrame();
    void UnlockFrame();
    void SetColor(uint32_t fourcc);
    // Frames per second, as a frame duration: see the table in the source.
    void SetFPS(double fps);
    // Kept only within (0.01, 2]; applied by `init` when it differs from 1 by more than 0.01.
    void SetScaleFactor(float factor);
    // Stops the session; the record and its buffer stay. Waits for the session's last delivery.
    void Uninit();
    // The size of the crop as `init` completed it (before scaling).
    void GetSourceWidth(int* width, int* height);
    // The session's end, on its thread: it delivers no more, and its scratch picture goes.
    void DoAVFCleanStaff();

    bool IsInitted() const { return _bInitted; }
    int32_t FrameDurationNumerator() const { return _fpsNum; }
    int32_t FrameDurationDenominator() const { return _fpsDen; }
    float ScaleFactor() const { return _scaleFactor; }

private:
    void ScreenSessionOpened(const DisplayBounds& display, const tagRECT& completedCrop) override;
    void ScreenSessionGrabbed(const uint8_t* bgrx, int stride, int width, int height) override;
    void ScreenSessionFailed(const std::wstring& reason) override;
    void ScreenSessionEnded() override;

    std::unique_ptr<X11ScreenSession> _session;
    std::mutex _mutex;
    std::condition_variable _cond; // a first frame, or the session's failure
    std::unique_ptr<_CSCaptureFrame> _frameTemp;
    std::vector<uint8_t> _frameBuffer; // grows under _mutex when a frame needs more
    CSFrameCallback _framecallbackFn = nullptr;
    void* _userData = nullptr;
    bool _bInitted = false;
    tagRECT _crop{};
    bool _bCaptureCursor = false;
    uint32_t _color;
    int32_t _fpsNum = 1;
    int32_t _fpsDen = 60;
    float _scaleFactor = 1.0f;
    uint64_t _inc = 0;

    std::mutex _sizeMutex; // guards the two below
    tagRECT _sourceCrop{}; // the crop as completed for the display
    bool _sessionOpened = false;
    // Of the running session, under _mutex.
    bool _firstFrame = false;
    bool _sessionFailed = false;
    // The output size and the scaled picture, for the session's thread only.
    int32_t _sessionLayout = CS_FRAME_LAYOUT_NV12;
    bool _scaling = false;
    float _appliedScale = 1.0f;
    std::vector<uint8_t> _scaled;
};
