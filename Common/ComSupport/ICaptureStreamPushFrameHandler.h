#pragma once

#include "ComSupport/IUnknown.h"
#include "ComSupport/MEDIA_FRAME.h"

// Receives frames pushed by a source on the source's thread; a pushed frame is borrowed for the call. Operations
// in slot order after IUnknown's.
class ICaptureStreamPushFrameHandler : public IUnknown {
public:
    virtual HRESULT EnablePushMode() = 0;
    virtual HRESULT PushFrame(MEDIA_FRAME* frame) = 0;
    virtual HRESULT SetNextPushFrameHandler(ICaptureStreamPushFrameHandler* next) = 0;

protected:
    ~ICaptureStreamPushFrameHandler() = default;
};

COM_DECLARE_UUID(ICaptureStreamPushFrameHandler, IID_ICaptureStreamPushFrameHandler)
