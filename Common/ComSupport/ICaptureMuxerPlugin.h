/*
 * Declares the abstract interface through which a muxer is given its stream settings, output
 * format and output path.
 */
#pragma once

#include "ComSupport/IUnknown.h"
#include "ComSupport/_StreamEncodeSetting.h"

// The muxer's set-up. Operations in slot order after IUnknown's.
class ICaptureMuxerPlugin : public IUnknown {
public:
    virtual HRESULT Init() = 0;
    virtual HRESULT AddStreamSetting(_StreamEncodeSetting* setting) = 0;
    virtual HRESULT SetOutputFormat(unsigned int outputFormat) = 0;
    // Wide characters are 4 bytes here, as ComTypes.h asserts.
    virtual HRESULT SetOutputFile(wchar_t* path) = 0;
    virtual HRESULT ConfigSetting() = 0;

protected:
    ~ICaptureMuxerPlugin() = default;
};

COM_DECLARE_UUID(ICaptureMuxerPlugin, IID_ICaptureMuxerPlugin)
