#pragma once

#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/IUnknown.h"

// A stage between a source and an encode filter, itself a source. Operations in slot order after IUnknown's.
class ICaptureFilterEx : public IUnknown {
public:
    virtual HRESULT SetInputStream(ICaptureStreamEx* stream) = 0;
    virtual HRESULT GetOutputStream(ICaptureStreamEx** stream) = 0;

protected:
    ~ICaptureFilterEx() = default;
};

COM_DECLARE_UUID(ICaptureFilterEx, IID_ICaptureFilterEx)
