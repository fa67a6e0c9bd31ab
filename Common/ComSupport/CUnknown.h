#pragma once

#include "ComSupport/INonDelegatingUnknown.h"
#include "ComSupport/IUnknown.h"

#include <cstdint>

namespace scombase {

// Base of every component class. Fields in order: the non-delegating interface table, the owner
// (the outer object when aggregated, else the object itself) and the 32-bit reference count,
// 0 after construction. Virtual slots: the three non-delegating operations, then the destructor and
// the deleting destructor. Counts change atomically; any thread may add or release references.
class CUnknown : public INonDelegatingUnknown {
public:
    explicit CUnknown(IUnknown* outer);
    // Leaves `result` untouched.
    CUnknown(IUnknown* outer, int* result);
    virtual ~CUnknown() = default;

    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    // Null `out`: 0x80000005. IID_IUnknown: the object itself with a reference added. Anything
    // else: `out` null and 0x80000004. Derived classes test their own interfaces first.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;
    // Answers the new count, at least 1.
    ULONG NonDelegatingAddRef() override;
    // At 0 the count is set back to 1 and the object deleted; answers the new count (0 then).
    ULONG NonDelegatingRelease() override;

    IUnknown* GetOwner() const { return m_pUnk; }

protected:
    // This object's non-delegating interface seen as an IUnknown (same three slots).
    IUnknown* NonDelegatingUnknown() { return reinterpret_cast<IUnknown*>(static_cast<INonDelegatingUnknown*>(this)); }

private:
    IUnknown* m_pUnk;
    int32_t m_cRef = 0;
};

// The creation function of a component class T built from its outer object: a new object holding
// one reference, result 0 (the shape of CFactoryTemplate's creation function).
template <class T> CUnknown* CreateComponent(IUnknown* outer, int* result)
{
    auto* object = new T(outer);
    object->NonDelegatingAddRef();
    if (result) {
        *result = S_OK;
    }
    return object;
}

// Null `out`: 0x80000005; else stores `unknown`, adds a reference through it and answers 0.
HRESULT GetInterface(IUnknown* unknown, void** out);

// True for the same object: equal pointers, or equal IUnknown answers of both (false when either
// query fails).
bool IsEqualObject(IUnknown* first, IUnknown* second);

} // namespace scombase

// The IUnknown of a component class: forwards to slots 0 to 2 of the owner, so an aggregated object
// answers through its outer object and any other through its own non-delegating operations.
#define DECLARE_IUNKNOWN                                                                                               \
    HRESULT QueryInterface(const _GUID& iid, void** out) override                                                      \
    {                                                                                                                  \
        return GetOwner()->QueryInterface(iid, out);                                                                   \
    }                                                                                                                  \
    ULONG AddRef() override                                                                                            \
    {                                                                                                                  \
        return GetOwner()->AddRef();                                                                                   \
    }                                                                                                                  \
    ULONG Release() override                                                                                           \
    {                                                                                                                  \
        return GetOwner()->Release();                                                                                  \
    }
