#pragma once

#include "ComSupport/IUnknown.h"

// The converter of an intermediate recording; the callback gets (user pointer, code, value, extra). Operations
// in slot order after IUnknown's.
class ICaptureLossConverter : public IUnknown {
public:
    virtual HRESULT Init() = 0;
    virtual HRESULT SetInputFile(wchar_t* path) = 0;
    virtual HRESULT SetOutputFile(wchar_t* path) = 0;
    virtual HRESULT SelectStream(int index) = 0;
    virtual HRESULT SetCallback(void* user, int (*callback)(void* user, unsigned int code, long value, long extra)) = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT Cancel() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Resume() = 0;

protected:
    ~ICaptureLossConverter() = default;
};

COM_DECLARE_UUID(ICaptureLossConverter, IID_ICaptureLossConverter)
