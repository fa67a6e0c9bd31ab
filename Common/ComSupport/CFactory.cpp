/*
 * Turns a class identifier into an object in two steps: a search of the library's template table
 * yields a reference-counted factory, and that factory calls its template's creation function. A
 * factory keeps only a pointer into g_Templates, so the table must outlive it. Its initial count
 * of 1 belongs to the caller of GetClassObject, who must release it.
 */
#include "ComSupport/CFactory.h"

#include "ComSupport/CUnknown.h"
#include "libtessel/libtessel.h"

int32_t CFactory::s_cServerLocks = 0;
void* CFactory::s_hModule = nullptr;

CFactory::CFactory(const CFactoryTemplate* factoryTemplate) : m_pTemplate(factoryTemplate) {}

HRESULT CFactory::QueryInterface(const _GUID& iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    if (iid == uuidof_class<IUnknown>::get_guid() || iid == uuidof_class<IClassFactory>::get_guid()) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CFactory::AddRef()
{
    return ULONG(InterlockedIncrement(&m_cRef));
}

ULONG CFactory::Release()
{
    const int32_t count = InterlockedDecrement(&m_cRef);
    if (count == 0) {
        delete this;
    }
    return ULONG(count > 0 ? count : 0);
}

HRESULT CFactory::CreateInstance(IUnknown* outer, const _GUID& iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    // While aggregated, an object may hand out only its non-delegating IUnknown, through which the
    // outer object controls its lifetime.
    if (outer && !(iid == uuidof_class<IUnknown>::get_guid())) {
        return CLASS_E_NOAGGREGATION;
    }
    int result = S_OK;
    scombase::CUnknown* object = m_pTemplate->m_lpfnNew(outer, &result);
    if (FAILED(result)) {
        if (object) {
            object->NonDelegatingRelease();
        }
        return result;
    }
    if (!object) {
        return E_FAIL;
    }
    // Query before release: the object arrives with count 1, a successful query makes it 2 and the
    // release leaves 1. Released first, it would be deleted before the query.
    result = object->NonDelegatingQueryInterface(iid, out);
    object->NonDelegatingRelease();
    return result;
}

HRESULT CFactory::LockServer(int lock)
{
    if (lock) {
        InterlockedIncrement(&s_cServerLocks);
    } else {
        InterlockedDecrement(&s_cServerLocks);
    }
    return S_OK;
}

HRESULT CFactory::GetClassObject(const _GUID& clsid, const _GUID& iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    if (!(iid == uuidof_class<IUnknown>::get_guid()) && !(iid == uuidof_class<IClassFactory>::get_guid())) {
        return E_NOINTERFACE;
    }
    // Entries with a null identifier are skipped.
    for (int32_t i = 0; i < g_cTemplates; ++i) {
        if (g_Templates[i].m_ClsID && *g_Templates[i].m_ClsID == clsid) {
            *out = static_cast<IClassFactory*>(new CFactory(&g_Templates[i]));
            return S_OK;
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
