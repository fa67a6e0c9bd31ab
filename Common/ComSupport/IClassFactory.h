/*
 * Declares the abstract factory that creates an object and returns it through an untyped pointer.
 */
#pragma once

#include "ComSupport/IUnknown.h"

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const _GUID& iid, void** out) = 0;
    virtual HRESULT LockServer(int lock) = 0;

protected:
    ~IClassFactory() = default;
};

COM_DECLARE_UUID(IClassFactory, IID_IClassFactory)
