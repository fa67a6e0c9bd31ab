#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CCritical.h"
#include "ComSupport/CHandle.h"
#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureFilterEx.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/ICaptureStreamProperty.h"
#include "ComSupport/IColorConverterFilter.h"
#include "ComSupport/_CaptureStreamProperty.h"
#include "ComSupport/posix_event.h"
#include "solvane/MediaFrames.h"

#include <atomic>
#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

// The stage between a video source and the video encode filter when the source does not deliver
// the encoder's planar 4:2:0 format: itself a frame source that takes frames from its input,
// converts the pixel format and scales to the output size on its own worker thread, and hands out
// the latest converted frame.
//
// Paths: 10-bit RGB ("RB10") to 8-bit RGB ("ARGB") by a plain loop; 32-bit RGB screen frames to
// YV12 with Pictora (libfendra's converter for "RB10"), cropped and resized; libswscale for
// everything else.
//
// Delivery: on demand (control 0x10009 with 1, the default) LockFrame waits for a new conversion
// and each frame is handed out once; otherwise (0) it hands out the latest converted frame again
// until a newer one is there. Either way LockFrame asks for the next conversion.
//
// Threads: the converter's worker and one consumer meet at one mutex, which LockFrame takes and
// UnlockFrame gives back, so a consumer never sees a frame being written; a conversion replaces the
// output frame only under it. Control 1 (stop) ends the worker and wakes a consumer waiting on
// demand; every LockFrame after it answers 0x80000008.
class CColorConverterSourceEx : public scombase::CUnknown,
                                public BaseThread,
                                public ICaptureStreamEx,
                                public ICaptureFilterEx,
                                public IColorConverterFilter,
                                public ICaptureStreamControl,
                                public ICaptureStreamProperty {
public:
    DECLARE_IUNKNOWN

    explicit CColorConverterSourceEx(IUnknown* outer = nullptr);

    // ICaptureStreamEx, IColorConverterFilter, ICaptureStreamControl, ICaptureStreamProperty and
    // IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // ICaptureStreamEx
    HRESULT Init() override;
    // Starts the input, reads its format and source kind, converts a first frame (but for sources
    // of kind 2 and 7) and starts the worker: 0, or 0x80000008 when the input cannot start or
    // describe itself. A second call while the worker runs does nothing.
    HRESULT Start() override;
    // Takes the mutex and keeps it until UnlockFrame, also when it fails; callers always call
    // UnlockFrame afterwards. `*frame` may be null (nothing converted yet).
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    // The input's, with the output FourCC and (after Start) the output size.
    HRESULT GetStreamInfo(StreamInfo* info) override;

    // ICaptureFilterEx
    // Keeps the input with a reference and takes its StreamInfo: 0, or 0x80000008 when it has none.
    HRESULT SetInputStream(ICaptureStreamEx* stream) override;
    // This object's ICaptureStreamEx with a reference: 0, or 0x80000008 without an input.
    HRESULT GetOutputStream(ICaptureStreamEx** stream) override;

    // IColorConverterFilter: a rectangle in the input's source coordinates (right and bottom
    // inclusive), scaled to the frame size at Start.
    HRESULT SetCropRect(tagRECT rect) override;

    // ICaptureStreamControl: 0x10009 sets the delivery mode from the byte given (0); 1 stops; every
    // code but 0x10009 is passed on to the input (0x80000008 when it takes no control).
    HRESULT Control(int code, void* value) override;

    // ICaptureStreamProperty: the input's; 1 when it has none or `value` is null.
    HRESULT GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value) override;

    // Before Start. A size below 1 takes the input's frame size.
    HRESULT SetOutputResolution(int width, int height);
    HRESULT SetOutputFormat(unsigned int fourcc);
    // RGB output written bottom-up.
    HRESULT SetFlip(int flip);

    int svc() override;

protected:
    ~CColorConverterSourceEx() override;

private:
    enum class Path { None, TenBitToRgb, Pictora, Scaler };

    void ConvertOneFrame();
    void ConvertTenBitToRgb();
    void ConvertWithPictora();
    void ConvertWithScaler();
    // Sets the done event under the mutex: a conversion that gave nothing new.
    void SignalDone();
    // The input's newest frame, locked; without one the input is unlocked, done set, null answered.
    MEDIA_FRAME* TakeInputFrame();
    // Unlocks an input frame that gives no conversion and sets done.
    void GiveBackInputFrame(MEDIA_FRAME* frame);
    // Under the mutex: copies `converted` into the output frame, makes it current, sets done.
    void Publish(const MEDIA_FRAME& converted);
    // Drops the frames and the scaler of another path or another input size.
    void DropWorkFrames();

    ICaptureStreamEx* m_pInput = nullptr;
    CHandle<SwsContext, sws_freeContext> m_scaler;
    MediaFramePtr m_outputFrame;
    MediaFramePtr m_inputCopy;
    MediaFramePtr m_workFrame;
    MediaFramePtr m_resizeFrame;
    MEDIA_FRAME* m_currentFrame = nullptr;
    tagRECT m_crop{};
    int m_outputWidth = 0;
    int m_outputHeight = 0;
    StreamInfo m_outputInfo{};
    StreamInfo m_inputInfo{};
    int32_t m_cropActive = 0;
    int32_t m_flip = 0;
    uint32_t m_outputFourCC;
    AVPixelFormat m_inputPixelFormat = AV_PIX_FMT_NONE;
    AVPixelFormat m_outputPixelFormat = AV_PIX_FMT_NONE;
    int m_outputForm = 1;
    int32_t m_stop = 0;
    int32_t m_camera = 0;
    std::atomic<int32_t> m_onDemand{1};
    int m_lastWidth = -1;
    int m_lastHeight = -1;
    int32_t m_firstFrame = 1;
    Path m_lastPath = Path::None;
    CCritical m_mutex;
    posix_event m_requestEvent{0, 0};
    posix_event m_doneEvent{0, 0};
    posix_event m_startedEvent{0, 0};
    _CaptureStreamProperty m_sourceKind{};
};
