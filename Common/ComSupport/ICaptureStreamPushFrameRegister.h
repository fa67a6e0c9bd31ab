#pragma once

#include "ComSupport/ICaptureStreamPushFrameHandler.h"
#include "ComSupport/IUnknown.h"

// A source that pushes its frames to a registered handler. Operations in slot order after IUnknown's.
class ICaptureStreamPushFrameRegister : public IUnknown {
public:
    virtual HRESULT RegisterPushFrameCallbackHandler(ICaptureStreamPushFrameHandler* handler) = 0;

protected:
    ~ICaptureStreamPushFrameRegister() = default;
};

COM_DECLARE_UUID(ICaptureStreamPushFrameRegister, IID_ICaptureStreamPushFrameRegister)
