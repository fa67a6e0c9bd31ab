#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureStream.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/ICaptureStreamProperty.h"
#include "ComSupport/ICaptureStreamPushFrameHandler.h"
#include "ComSupport/ICaptureStreamPushFrameRegister.h"
#include "ComSupport/ICaptureStreamSetting.h"
#include "ComSupport/MEDIA_FRAME.h"
#include "ComSupport/StreamInfo.h"
#include "drovane/_CSCaptureFrame.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CaptureSourceAVF;

// The screen source as a capture stream: pulled through ICaptureStreamEx (or the older
// ICaptureStream), pushed to a registered handler, set up with control codes. Made by
// CreateAVFCaptureStream, not by a class factory. Its worker thread is never started.
//
// Controls (crop, colour, rate, display, scale) take effect at the next Init; control 1 or 0x10005
// takes the stream back to not initialised.
//
// Threads and locks: a consumer of ICaptureStreamEx takes the stream's frame mutex, then the
// source's; both stay held from LockFrame to UnlockFrame, also when LockFrame fails (callers always
// unlock). ICaptureStream's LockFrame takes the source's only. Push handlers are called on the
// capture thread with the source's mutex held, and must not lock the frame.
class CAVFoundationCapture : public scombase::CUnknown,
                             public BaseThread,
                             public ICaptureStreamEx,
                             public ICaptureStream,
                             public ICaptureStreamPushFrameRegister,
                             public ICaptureStreamSetting,
                             public ICaptureStreamControl,
                             public ICaptureStreamProperty {
public:
    DECLARE_IUNKNOWN

    explicit CAVFoundationCapture(int value);

    // ICaptureStream, ICaptureStreamEx, ICaptureStreamSetting, ICaptureStreamPushFrameRegister,
    // ICaptureStreamControl, ICaptureStreamProperty, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // ICaptureStreamEx and ICaptureStream
    // Starts the source on the display index set: 0 (also when already initialised), 0x80000008
    // when the source does not start.
    HRESULT Init() override;
    // The source already runs: 0.
    HRESULT Start() override;
    // Through ICaptureStreamEx: 0 and the frame, or 0x80000008 and null before the first frame.
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    // Gives back what the matching LockFrame took (both locks after ICaptureStreamEx's, the
    // source's after ICaptureStream's).
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    HRESULT GetStreamInfo(StreamInfo* info) override;

    // ICaptureStream
    // The frame, or null before the first one; the source's lock is held either way.
    MEDIA_FRAME* LockFrame() override;
    StreamInfo* GetStreamInfo() override;

    // ICaptureStreamPushFrameRegister: keeps `handler` with a reference and pushes every frame to
    // it; null stops pushing. 0.
    HRESULT RegisterPushFrameCallbackHandler(ICaptureStreamPushFrameHandler* handler) override;

    // ICaptureStreamSetting: no effect, 0.
    HRESULT SetEncodeParam(EncodeParam* param) override;

    // ICaptureStreamControl: 1, 0x10002, 0x10005 (Init's result), 0x10006, 0x10007, 0x1000B,
    // 0x1000C; 0 for the others.
    HRESULT Control(int code, void* value) override;

    // ICaptureStreamProperty: property 0 is 1 (screen); 0x80000008 for others or a null record.
    HRESULT GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value) override;

    // Called by FuncAVFFrameCallback with the source's mutex held.
    void PushSourceFrame(_CSCaptureFrame* frame);

protected:
    ~CAVFoundationCapture() override;

private:
    // The MEDIA_FRAME of a source frame (null frame: null).
    MEDIA_FRAME* FillFrame(const _CSCaptureFrame* frame);

    CaptureSourceAVF* m_pSource;
    int m_value;
    std::unique_ptr<MEDIA_FRAME> m_pFrame;
    StreamInfo m_streamInfo{};
    std::mutex m_frameMutex;
    bool m_bInitialized = false;
    ICaptureStreamPushFrameHandler* m_pPushHandler = nullptr; // under the source's mutex
    int32_t m_displayIndex = 0;
    // Under the source's mutex: the current holder came through ICaptureStreamEx and also holds the
    // stream's mutex.
    bool m_bLockedEx = false;
};
