#pragma once

#include "ComSupport/IUnknown.h"
#include "ComSupport/MEDIA_FRAME.h"
#include "ComSupport/StreamInfo.h"

// A frame source, pulled: LockFrame hands out the newest frame, which stays the source's until UnlockFrame.
// Operations in slot order after IUnknown's.
class ICaptureStreamEx : public IUnknown {
public:
    virtual HRESULT Init() = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT LockFrame(MEDIA_FRAME** frame) = 0;
    virtual HRESULT UnlockFrame(MEDIA_FRAME* frame) = 0;
    virtual HRESULT GetStreamInfo(StreamInfo* info) = 0;

protected:
    ~ICaptureStreamEx() = default;
};

COM_DECLARE_UUID(ICaptureStreamEx, IID_ICaptureStreamEx)
