#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CUnknown.h"
#include "ComSupport/IAudioVolumeSetting.h"
#include "ComSupport/ICaptureAudioMixer.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/ICaptureStreamProperty.h"
#include "timbrix/AudioMix.h"
#include "timbrix/CCaptureBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CMACCursorSoundCapture;

// The audio mixer: up to nine audio sources, the first the time and format reference. Each frame
// of the first is copied into a pool frame (16384 bytes at most) and the others, converted to its
// format, are mixed into it as 16-bit samples; converted bytes an output frame has no room for wait
// for the next one. The result is offered as one audio source. An optional click-sound source is
// mixed in as the last input.
//
// Threads: inputs are added and Init, Start, Uninit called from the controlling thread; the mixer
// thread pulls the inputs; the consumer takes frames with LockFrame. They meet at the pool's lists.
class CCaptureAudioMixer : public scombase::CUnknown,
                           public ICaptureAudioMixer,
                           public ICaptureStreamEx,
                           public ICaptureStreamControl,
                           public ICaptureStreamProperty,
                           public IAudioVolumeSetting,
                           public BaseThread {
public:
    DECLARE_IUNKNOWN

    static constexpr int kMaxInputs = 9;
    static constexpr int kFrameBytes = 16384;
    static constexpr int kConversionBytes = 8 * 1024 * 1024;

    explicit CCaptureAudioMixer(IUnknown* outer = nullptr);

    // A new mixer holding one reference; `result` 0.
    static scombase::CUnknown* CreateInstance(IUnknown* outer, int* result);

    // ICaptureAudioMixer, ICaptureStreamEx, ICaptureStreamControl, ICaptureStreamProperty,
    // IAudioVolumeSetting, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    HRESULT InitMixer() override;
    // Makes the click source on first use, gives it the path and decodes the file: 0, or 0x80000008
    // for a path the click source refuses (which then stays silent).
    HRESULT AddClickVoiceFile(wchar_t* path) override;
    // An audio source (StreamInfo kind 3) is kept; any other is let go: 0. Null, no ICaptureStreamEx
    // or a tenth input: 0x80000008.
    HRESULT AddInputStream(IUnknown* stream) override;
    HRESULT GetOutputStream(IUnknown** stream) override;
    // 0x80000008 when no sound file was added.
    HRESULT CursorClick() override;

    HRESULT Init() override;
    HRESULT Start() override;
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    // The primary input's; 0x80000008 without inputs.
    HRESULT GetStreamInfo(StreamInfo* info) override;
    HRESULT GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value) override;
    HRESULT SetVolume(float volume) override;
    // Code 1 runs Uninit; every code answers 0.
    HRESULT Control(int code, void* value) override;

    // Ends the thread, stops the click source, empties the pool, lets every input go.
    void Uninit();

    int svc() override;

    int InputCount() const { return m_count; }

protected:
    ~CCaptureAudioMixer() override;

private:
    // A secondary input's converted audio and the resampler made for its format.
    struct Secondary {
        std::vector<uint8_t> buffer; // kConversionBytes once initialised
        int readPosition = 0;
        int pending = 0;
        std::unique_ptr<AudioResampler> resampler;
    };

    // Converts the input's next frame into its buffer; false when it has none.
    bool AddNewFrameOfStreamIndex(int index, const StreamInfo& target);
    void MixSecondaries(MEDIA_FRAME* frame, const StreamInfo& target);

    std::array<ICaptureStreamEx*, kMaxInputs + 1> m_inputs{}; // one more for the click source
    int m_count = 0;
    std::array<Secondary, kMaxInputs + 1> m_secondary;
    CMACCursorSoundCapture* m_click = nullptr;
    int32_t m_initialised = 0;
    timbrix::CCaptureBase m_pool{kFrameBytes};
};
