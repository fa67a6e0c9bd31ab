#pragma once

#include "ComSupport/ICaptureMultiplexer.h"
#include "ComSupport/IUnknown.h"
#include "ComSupport/_StreamEncodeSetting.h"

// Makes the muxer of a local output file. Operations in slot order after IUnknown's.
class ILocalFileMuxerMgr : public IUnknown {
public:
    virtual HRESULT Init() = 0;
    virtual HRESULT AddStreamSetting(_StreamEncodeSetting* setting) = 0;
    virtual HRESULT SetOutputFile(unsigned int outputFormat, wchar_t* path) = 0;
    virtual HRESULT GetMultiplexer(ICaptureMultiplexer** multiplexer) = 0;

protected:
    ~ILocalFileMuxerMgr() = default;
};

COM_DECLARE_UUID(ILocalFileMuxerMgr, IID_ILocalFileMuxerMgr)
