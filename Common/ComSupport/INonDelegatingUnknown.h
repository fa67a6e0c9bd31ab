#pragma once

#include "ComSupport/ComTypes.h"

namespace scombase {

// The object's own reference counting and interface lookup, kept apart from the IUnknown an
// aggregated object forwards to its outer object. Its three slots line up with IUnknown's, so the
// interface pointer of a non-aggregated object serves as its own IUnknown.
class INonDelegatingUnknown {
public:
    virtual HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

} // namespace scombase
