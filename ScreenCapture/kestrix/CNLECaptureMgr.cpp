/*
 * Presents the devices of the provider tables as one run of global indices and passes each request
 * to the provider concerned under its own local index. Refresh builds the ranges and the total
 * that the count, info and stream calls read, so until it has run the count is 0 and no index is
 * found; InitInstance runs it once the callbacks are wired. Device events come back through
 * forwardCallback, which hands them to the user's callback.
 */
#include "kestrix/CNLECaptureMgr.h"

#include "kestrix/KestrixHelpers.h"
#include "kestrix/SimpleSync.h"

namespace {

SimpleSync::CSimpleMutex& instanceMutex()
{
    static SimpleSync::CSimpleMutex _mutex;
    return _mutex;
}
// Holds no reference of its own; read and written only under instanceMutex().
CNLECaptureMgr* _instance = nullptr;

} // namespace

CNLECaptureMgr::CNLECaptureMgr(IUnknown* outer) : CUnknown(outer) {}

CNLECaptureMgr::~CNLECaptureMgr()
{
    for (const CSContext& provider : CS_CONTEXT) {
        provider.clear();
    }
    m_ranges.clear();
}

HRESULT CNLECaptureMgr::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (!out) {
        return E_POINTER;
    }
    // The cast selects the ICaptureMgr base, whose address and method table differ from those of
    // the CUnknown base.
    if (iid == uuidof_class<ICaptureMgr>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureMgr*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

ULONG CNLECaptureMgr::NonDelegatingAddRef()
{
    const int32_t count = InterlockedIncrement(&m_refs);
    return count > 1 ? ULONG(count) : 1u;
}

ULONG CNLECaptureMgr::NonDelegatingRelease()
{
    SimpleSync::CSimpleMutex& mutex = instanceMutex();
    mutex.Lock();
    // Counting down under the mutex keeps CreateInstance from picking up the object between the
    // count reaching 0 and the pointer being cleared.
    const int32_t count = InterlockedDecrement(&m_refs);
    if (count == 0 && _instance == this) {
        _instance = nullptr;
    }
    mutex.Unlock();
    if (count == 0) {
        // Outside the lock: the providers' clearing waits for the observer thread, whose callback
        // may be creating a manager.
        m_refs = 1;
        delete this;
        return 0;
    }
    return ULONG(count > 0 ? count : 0);
}

scombase::CUnknown* CNLECaptureMgr::CreateInstance(IUnknown* outer, int* result)
{
    SimpleSync::CSimpleMutex& mutex = instanceMutex();
    mutex.Lock();
    if (!_instance) {
        _instance = new CNLECaptureMgr(outer);
    }
    if (result) {
        *result = S_OK;
    }
    // Added before the unlock, so that a last release on another thread cannot delete the object
    // about to be returned.
    _instance->NonDelegatingAddRef();
    CNLECaptureMgr* instance = _instance;
    mutex.Unlock();
    return instance;
}

scombase::CUnknown* CreateCaptureMgrInstance(IUnknown* outer, int* result)
{
    return CNLECaptureMgr::CreateInstance(outer, result);
}

int CNLECaptureMgr::forwardCallback(void* manager, int event, int value, int flag)
{
    auto* self = static_cast<CNLECaptureMgr*>(manager);
    void* user = nullptr;
    CaptureDeviceCallback callback = nullptr;
    {
        // The pair is copied under the lock and called outside it, so a callback may itself call
        // SetCallback without deadlocking.
        std::lock_guard guard(self->m_callbackLock);
        user = self->m_user;
        callback = self->m_callback;
    }
    return callback ? callback(user, event, value, flag) : 0;
}

HRESULT CNLECaptureMgr::InitInstance()
{
    for (const CSSetCallback setCallback : CS_SETCB) {
        setCallback(this, &CNLECaptureMgr::forwardCallback);
    }
    Refresh();
    return S_OK;
}

HRESULT CNLECaptureMgr::Refresh()
{
    m_ranges.clear();
    m_total = 0;
    for (const CSContext& provider : CS_CONTEXT) {
        provider.refresh();
        const int count = provider.count();
        if (count > 0) {
            // Three devices at a total of 0 get the range 0..2, and the next range would start at
            // 3. A provider without devices gets none.
            m_ranges[CSIdxRange{m_total, m_total + count - 1}] = provider;
            m_total += count;
        }
    }
    return S_OK;
}

HRESULT CNLECaptureMgr::GetCaptureCount(int* count)
{
    if (!count) {
        return E_POINTER;
    }
    *count = m_total;
    return S_OK;
}

// The answer points into m_ranges and is valid until the next Refresh; *first is written only when
// a range matches.
const CSContext* CNLECaptureMgr::providerOf(int index, int* first)
{
    for (const auto& [range, provider] : m_ranges) {
        if (range.first <= index && index <= range.last) {
            *first = range.first;
            return &provider;
        }
    }
    return nullptr;
}

HRESULT CNLECaptureMgr::GetCaptureInfo(int index, Capture_Info* info)
{
    int first = 0;
    const CSContext* provider = providerOf(index, &first);
    if (!provider) {
        return E_FAIL;
    }
    // Providers count from 0: global index 4 in a range starting at 3 is local index 1.
    provider->getInfo(index - first, info);
    return S_OK;
}

HRESULT CNLECaptureMgr::CreateCaptureStream(int index, IUnknown** stream)
{
    int first = 0;
    const CSContext* provider = providerOf(index, &first);
    if (!provider) {
        return E_FAIL;
    }
    provider->create(index - first, stream);
    return S_OK;
}

HRESULT CNLECaptureMgr::SetCallback(int* user, int* callback)
{
    std::lock_guard guard(m_callbackLock);
    m_user = user;
    m_callback = reinterpret_cast<CaptureDeviceCallback>(callback);
    return S_OK;
}
