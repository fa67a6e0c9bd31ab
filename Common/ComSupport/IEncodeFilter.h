/*
 * Declares the abstract controls of an encoding stage: its streams, settings, running state and
 * callback. It holds no state, so the interface itself enforces no order of calls.
 */
#pragma once

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/IUnknown.h"
#include "ComSupport/_EncoderExtradata.h"
#include "ComSupport/_StreamEncodeSetting.h"
#include "ComSupport/tagRECT.h"

// Only pointers to these two appear below; code that calls through them must include their
// headers.
class ICaptureStreamEx;
class ICaptureESStream;

// An encode filter: takes frames from its input stream and writes packets to its output stream. Operations in
// slot order after IUnknown's.
class IEncodeFilter : public IUnknown {
public:
    // Inserting or moving an operation shifts the slots after it and breaks callers built against
    // the old order.
    virtual HRESULT Init() = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT Close() = 0;
    virtual HRESULT SetInputStream(ICaptureStreamEx* stream) = 0;
    virtual HRESULT GetInputStream(ICaptureStreamEx** stream) = 0;
    virtual HRESULT SetOutputStream(ICaptureESStream* stream) = 0;
    virtual HRESULT SetEncodeSetting(_StreamEncodeSetting* setting) = 0;
    virtual HRESULT GetEncodeSetting(_StreamEncodeSetting* setting) = 0;
    virtual HRESULT SetFileFormat(unsigned int format) = 0;
    virtual HRESULT GetFileFormat(unsigned int* format) = 0;
    virtual HRESULT GetExtradata(_EncoderExtradata** extradata) = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Resume() = 0;
    virtual HRESULT SetRecordType(VAVScreenRecordingStreamType type) = 0;
    virtual HRESULT GetRecordType(VAVScreenRecordingStreamType* type) = 0;
    virtual HRESULT Abort() = 0;
    // The user pointer comes last here but first in the callback's arguments;
    // ICaptureLossConverter::SetCallback takes it first.
    virtual HRESULT SetCallback(int (*callback)(void* user, long code, long value), void* user) = 0;
    virtual HRESULT SetQuality(CaptureQuality quality) = 0;
    virtual HRESULT SetCropRect(tagRECT rect) = 0;

protected:
    ~IEncodeFilter() = default;
};

COM_DECLARE_UUID(IEncodeFilter, IID_IEncodeFilter)
