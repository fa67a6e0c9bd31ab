#pragma once

#include "ComSupport/Capture_Info.h"
#include "ComSupport/IUnknown.h"

// The camera capture manager. SetCallback takes the user pointer first, then a callback of (user pointer, event,
// two integers), which libkestrix calls on its device observer's thread (a library without Qt has no main queue).
// Operations in slot order after IUnknown's.
class ICaptureMgr : public IUnknown {
public:
    virtual HRESULT InitInstance() = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT GetCaptureCount(int* count) = 0;
    virtual HRESULT GetCaptureInfo(int index, Capture_Info* info) = 0;
    virtual HRESULT CreateCaptureStream(int index, IUnknown** stream) = 0;
    virtual HRESULT SetCallback(int* user, int* callback) = 0;

protected:
    ~ICaptureMgr() = default;
};

COM_DECLARE_UUID(ICaptureMgr, IID_ICaptureMgr)
