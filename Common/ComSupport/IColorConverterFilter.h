#pragma once

#include "ComSupport/IUnknown.h"
#include "ComSupport/tagRECT.h"

// The colour converter's crop rectangle. Operations in slot order after IUnknown's.
class IColorConverterFilter : public IUnknown {
public:
    virtual HRESULT SetCropRect(tagRECT rect) = 0;

protected:
    ~IColorConverterFilter() = default;
};

COM_DECLARE_UUID(IColorConverterFilter, IID_IColorConverterFilter)
