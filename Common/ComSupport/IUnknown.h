#pragma once

#include "ComSupport/ComTypes.h"
#include "ComSupport/uuidof_class.h"

// The root of every component interface. Interfaces here declare their operations in a fixed slot
// order and have no virtual destructor: under the Itanium ABI one would add two slots ahead of the
// operations. Their destructor is protected and non-virtual; objects are destroyed by Release.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const _GUID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

COM_DECLARE_UUID(IUnknown, IID_IUnknown)
