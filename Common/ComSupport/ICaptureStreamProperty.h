#pragma once

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/IUnknown.h"
#include "ComSupport/_CaptureStreamProperty.h"

// Properties of a source (CaptureStreamPropertyEnum). Operations in slot order after IUnknown's.
class ICaptureStreamProperty : public IUnknown {
public:
    virtual HRESULT GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value) = 0;

protected:
    ~ICaptureStreamProperty() = default;
};

COM_DECLARE_UUID(ICaptureStreamProperty, IID_ICaptureStreamProperty)
