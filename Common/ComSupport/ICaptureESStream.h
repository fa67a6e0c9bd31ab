#pragma once

#include "ComSupport/IUnknown.h"
#include "ComSupport/MEDIA_FRAME.h"
#include "ComSupport/_EncoderExtradata.h"

// The writer of one elementary stream. WriteFrame borrows the frame; sizes, when given, is a list whose first
// entry counts the packets held back to back in the frame's data and whose following entries give their sizes.
// Operations in slot order after IUnknown's.
class ICaptureESStream : public IUnknown {
public:
    virtual HRESULT WriteFrame(MEDIA_FRAME* frame, int* sizes) = 0;
    virtual HRESULT SetExtradata(_EncoderExtradata* extradata) = 0;
    virtual HRESULT GetExtradata(_EncoderExtradata** extradata) = 0;

protected:
    ~ICaptureESStream() = default;
};

COM_DECLARE_UUID(ICaptureESStream, IID_ICaptureESStream)
