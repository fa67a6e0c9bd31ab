#pragma once

#include "ComSupport/IUnknown.h"

// Control codes of CaptureCodes.h (code, value); unhandled codes answer 0. Operations in slot order after
// IUnknown's.
class ICaptureStreamControl : public IUnknown {
public:
    virtual HRESULT Control(int code, void* value) = 0;

protected:
    ~ICaptureStreamControl() = default;
};

COM_DECLARE_UUID(ICaptureStreamControl, IID_ICaptureStreamControl)
