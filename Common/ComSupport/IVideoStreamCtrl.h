#pragma once

#include "ComSupport/IUnknown.h"

// Formats, sizes and frame rates of a camera stream. Operations in slot order after IUnknown's.
class IVideoStreamCtrl : public IUnknown {
public:
    virtual HRESULT GetFormatList(int* formats, int* count) = 0;
    virtual HRESULT GetFormat(int* format) = 0;
    virtual HRESULT SetFormat(int format) = 0;
    virtual HRESULT GetSizeList(int* widths, int* heights, int* count) = 0;
    virtual HRESULT GetSize(int* width, int* height) = 0;
    virtual HRESULT SetSize(int width, int height) = 0;
    virtual HRESULT GetFramerateList(float* rates, int* count) = 0;
    virtual HRESULT GetFramerate(float* rate) = 0;
    virtual HRESULT SetFramerate(float rate) = 0;

protected:
    ~IVideoStreamCtrl() = default;
};

COM_DECLARE_UUID(IVideoStreamCtrl, IID_IVideoStreamCtrl)
