#pragma once

#include "ComSupport/IUnknown.h"
#include "ComSupport/_EncoderExtradata.h"
#include "ComSupport/_StreamEncodeSetting.h"

class ICaptureESStream;

// The muxer: one elementary stream writer per encoded stream. Operations in slot order after IUnknown's.
class ICaptureMultiplexer : public IUnknown {
public:
    virtual HRESULT NewESStream(_StreamEncodeSetting* setting, _EncoderExtradata* extradata,
                                ICaptureESStream** stream) = 0;
    virtual HRESULT GetFileFormat(unsigned int* format) = 0;
    virtual HRESULT Open() = 0;
    virtual HRESULT Close() = 0;

protected:
    ~ICaptureMultiplexer() = default;
};

COM_DECLARE_UUID(ICaptureMultiplexer, IID_ICaptureMultiplexer)
