#pragma once

#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureMgr.h"
#include "kestrix/CSContext.h"

#include <cstdint>
#include <map>
#include <mutex>

// Lists the capture devices of the machine under global indices and creates capture streams for
// them. Each provider (this build has one, the cameras) serves a range of indices, numbered anew at
// every Refresh. One instance serves the whole process: every creation hands out the same object
// until its last reference goes.
//
// Threads: the user calls from one thread. The device callback set with SetCallback is called on
// the device observer's thread (CMyDeviceObserver.h), with (user data, event, 0, flag).
class CNLECaptureMgr : public scombase::CUnknown, public ICaptureMgr {
public:
    DECLARE_IUNKNOWN

    explicit CNLECaptureMgr(IUnknown* outer);
    // Clears every provider: the device observer stops and the cameras are let go.
    ~CNLECaptureMgr() override;

    // ICaptureMgr, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;
    ULONG NonDelegatingAddRef() override;
    // The last reference clears the process-wide instance under its lock before the object goes,
    // so that a creation meanwhile makes a new one.
    ULONG NonDelegatingRelease() override;

    // Wires the providers' device callbacks to this manager (starting the device observer), then
    // refreshes; 0.
    HRESULT InitInstance() override;
    // Rebuilds every provider's list and the index ranges; 0 whatever the providers answer.
    HRESULT Refresh() override;
    HRESULT GetCaptureCount(int* count) override;
    // Index outside every range: 0x80000008.
    HRESULT GetCaptureInfo(int index, Capture_Info* info) override;
    HRESULT CreateCaptureStream(int index, IUnknown** stream) override;
    // `callback` is an int (*)(void* user, int event, int value, int flag); 0.
    HRESULT SetCallback(int* user, int* callback) override;

    // The process-wide instance with a reference added, made when there is none; `result` 0 when
    // given. The class factory's creation function.
    static scombase::CUnknown* CreateInstance(IUnknown* outer, int* result);

private:
    static int forwardCallback(void* manager, int event, int value, int flag);
    const CSContext* providerOf(int index, int* first);

    std::mutex m_callbackLock; // the user data and callback, read on the observer's thread
    void* m_user = nullptr;
    CaptureDeviceCallback m_callback = nullptr;
    int32_t m_total = 0;
    std::map<CSIdxRange, CSContext> m_ranges;
    int32_t m_refs = 0;
};

extern "C" {
// The class's creation function, exported: the process-wide manager as its CUnknown.
COM_EXPORT scombase::CUnknown* CreateCaptureMgrInstance(IUnknown* outer, int* result);
}
