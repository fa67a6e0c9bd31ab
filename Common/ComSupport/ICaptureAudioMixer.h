#pragma once

#include "ComSupport/IUnknown.h"

// The audio mixer: inputs, the click sound, and one mixed output stream. Operations in slot order after
// IUnknown's.
class ICaptureAudioMixer : public IUnknown {
public:
    virtual HRESULT InitMixer() = 0;
    virtual HRESULT AddClickVoiceFile(wchar_t* path) = 0;
    virtual HRESULT AddInputStream(IUnknown* stream) = 0;
    virtual HRESULT GetOutputStream(IUnknown** stream) = 0;
    virtual HRESULT CursorClick() = 0;

protected:
    ~ICaptureAudioMixer() = default;
};

COM_DECLARE_UUID(ICaptureAudioMixer, IID_ICaptureAudioMixer)
