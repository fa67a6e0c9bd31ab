#pragma once

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/IUnknown.h"
#include "ComSupport/_CaptureStreamProperty.h"

// Properties of an elementary stream writer. Operations in slot order after IUnknown's.
class IESStreamPropertySetting : public IUnknown {
public:
    virtual HRESULT SetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value) = 0;

protected:
    ~IESStreamPropertySetting() = default;
};

COM_DECLARE_UUID(IESStreamPropertySetting, IID_IESStreamPropertySetting)
