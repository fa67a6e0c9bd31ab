#pragma once

#include "ComSupport/IUnknown.h"
#include "ComSupport/MEDIA_FRAME.h"
#include "ComSupport/StreamInfo.h"

// The older frame-source interface of the screen source: the frame and the stream record are returned.
// Operations in slot order after IUnknown's.
class ICaptureStream : public IUnknown {
public:
    virtual HRESULT Init() = 0;
    virtual HRESULT Start() = 0;
    virtual MEDIA_FRAME* LockFrame() = 0;
    virtual HRESULT UnlockFrame(MEDIA_FRAME* frame) = 0;
    virtual StreamInfo* GetStreamInfo() = 0;

protected:
    ~ICaptureStream() = default;
};

COM_DECLARE_UUID(ICaptureStream, IID_ICaptureStream)
