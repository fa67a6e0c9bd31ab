#pragma once

#include "ComSupport/IUnknown.h"
#include "ComSupport/_CaptureStreamSetting.h"

class ICaptureMultiplexer;

// The capture engine: streams, multiplexer, output file and the progress callback. Operations in slot order
// after IUnknown's.
class ICaptureEngineEx : public IUnknown {
public:
    virtual HRESULT Init() = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT AddCaptureStream(IUnknown* stream, _CaptureStreamSetting* setting) = 0;
    virtual HRESULT SetCaptureMultiplexer(ICaptureMultiplexer* multiplexer) = 0;
    virtual HRESULT SetOutputFile(wchar_t* path, unsigned int outputFormat) = 0;
    virtual HRESULT SetCaptureCallback(int (*callback)(void* user, long code, long value), void* user) = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Resume() = 0;

protected:
    ~ICaptureEngineEx() = default;
};

COM_DECLARE_UUID(ICaptureEngineEx, IID_ICaptureEngineEx)
