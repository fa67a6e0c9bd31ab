#pragma once

#include "ComSupport/IUnknown.h"

struct EncodeParam;

// Encode parameters for a source; no field of EncodeParam is read. Operations in slot order after IUnknown's.
class ICaptureStreamSetting : public IUnknown {
public:
    virtual HRESULT SetEncodeParam(EncodeParam* param) = 0;

protected:
    ~ICaptureStreamSetting() = default;
};

COM_DECLARE_UUID(ICaptureStreamSetting, IID_ICaptureStreamSetting)
