#pragma once

#include "ComSupport/CFactoryTemplate.h"
#include "ComSupport/IClassFactory.h"

#include <cstdint>

// The class factory handed out by DllGetClassObject for one template. Fields in order: the
// interface table, the 32-bit reference count (1 at creation) and the template.
class CFactory final : public IClassFactory {
public:
    explicit CFactory(const CFactoryTemplate* factoryTemplate);
    CFactory(const CFactory&) = delete;
    CFactory& operator=(const CFactory&) = delete;

    // IID_IUnknown or IID_IClassFactory: the factory with a reference added; else null, 0x80000004.
    HRESULT QueryInterface(const _GUID& iid, void** out) override;
    ULONG AddRef() override;
    // Deletes the factory at 0.
    ULONG Release() override;
    // An outer object with any identifier but IID_IUnknown: 0x80040110. Otherwise the class is
    // created and asked for `iid`; the object's first reference is then dropped, so success hands
    // out exactly one reference and a failed query destroys the object.
    HRESULT CreateInstance(IUnknown* outer, const _GUID& iid, void** out) override;
    // Non-zero counts a server lock up, zero down; 0.
    HRESULT LockServer(int lock) override;

    // `iid` must be IID_IUnknown or IID_IClassFactory (else 0x80000004); the first template with
    // `clsid` gives a new factory (0), none gives 0x80040111.
    static HRESULT GetClassObject(const _GUID& clsid, const _GUID& iid, void** out);
    static HRESULT RegisterAll() { return S_OK; }
    static HRESULT UnregisterAll() { return S_OK; }
    static HRESULT CanUnloadNow() { return S_OK; }

    static int32_t s_cServerLocks;
    static void* s_hModule;

private:
    ~CFactory() = default;

    int32_t m_cRef = 1;
    const CFactoryTemplate* m_pTemplate;
};
