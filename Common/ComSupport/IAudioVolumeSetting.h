#pragma once

#include "ComSupport/IUnknown.h"

// Volume of an audio source or mixer. Operations in slot order after IUnknown's.
class IAudioVolumeSetting : public IUnknown {
public:
    virtual HRESULT SetVolume(float volume) = 0;

protected:
    ~IAudioVolumeSetting() = default;
};

COM_DECLARE_UUID(IAudioVolumeSetting, IID_IAudioVolumeSetting)
