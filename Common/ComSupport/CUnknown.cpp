/*
 * Keeps the reference count and identity shared by component classes. An object has two sets of
 * IUnknown operations: the delegating ones go to its owner, while the non-delegating ones here act
 * on its own count and end its life. The helpers below hand out interfaces, compare identities and
 * parse identifier text.
 */
#include "ComSupport/CUnknown.h"

#include "libtessel/libtessel.h"

namespace scombase {

// The owner is stored without a reference: one on itself would keep the count from reaching 0, and
// one on the outer object would form a cycle.
CUnknown::CUnknown(IUnknown* outer) : m_pUnk(outer ? outer : NonDelegatingUnknown()) {}

CUnknown::CUnknown(IUnknown* outer, int* /*result*/) : CUnknown(outer) {}

HRESULT CUnknown::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    if (iid == uuidof_class<IUnknown>::get_guid()) {
        return GetInterface(NonDelegatingUnknown(), out);
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    const int32_t count = InterlockedIncrement(&m_cRef);
    return count > 1 ? ULONG(count) : 1u;
}

ULONG CUnknown::NonDelegatingRelease()
{
    const int32_t count = InterlockedDecrement(&m_cRef);
    if (count == 0) {
        // Back to 1, so that references taken and dropped while the destructor runs cannot
        // delete the object a second time.
        m_cRef = 1;
        delete this;
        return 0;
    }
    return ULONG(count > 0 ? count : 0);
}

HRESULT GetInterface(IUnknown* unknown, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    *out = unknown;
    unknown->AddRef();
    return S_OK;
}

bool IsEqualObject(IUnknown* first, IUnknown* second)
{
    if (first == second) {
        return true;
    }
    if (!first || !second) {
        return false;
    }
    IUnknown* firstUnknown = nullptr;
    IUnknown* secondUnknown = nullptr;
    const _GUID& iid = uuidof_class<IUnknown>::get_guid();
    if (FAILED(first->QueryInterface(iid, reinterpret_cast<void**>(&firstUnknown)))) {
        return false;
    }
    // Dropped at once, since only the address is compared; the caller's references keep the
    // objects alive.
    firstUnknown->Release();
    if (FAILED(second->QueryInterface(iid, reinterpret_cast<void**>(&secondUnknown)))) {
        return false;
    }
    secondUnknown->Release();
    return firstUnknown == secondUnknown;
}

} // namespace scombase

_GUID ComParseIdentifier(const char* text)
{
    // At most 63 characters are copied, so the last element stays zero and terminates the text.
    wchar_t wide[64] = {};
    for (int i = 0; i < 63 && text[i]; ++i) {
        wide[i] = wchar_t(static_cast<unsigned char>(text[i]));
    }
    _GUID guid{};
    CLSIDFromString(wide, &guid);
    return guid;
}
