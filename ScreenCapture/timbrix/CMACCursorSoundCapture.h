#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "timbrix/CCaptureBase.h"

#include <cstdint>
#include <mutex>
#include <vector>

// The click-sound source: decodes a short sound file once (resampled to 44100 Hz stereo 16-bit)
// and offers an endless stream of 50 ms frames of silence into which the click is mixed from its
// start every time CursorClick is called.
//
// Threads: its own thread makes the frames; CursorClick comes from the driver's thread; the
// consumer (the mixer) takes frames with LockFrame. The play position is read and written only
// under the click mutex.
class CMACCursorSoundCapture : public scombase::CUnknown,
                               public ICaptureStreamEx,
                               public ICaptureStreamControl,
                               public BaseThread {
public:
    DECLARE_IUNKNOWN

    static constexpr int kFrameBytes = 65536;
    // The most decoded click bytes kept.
    static constexpr int kMaxClickBytes = 0x3FFFFFF;
    // The longest path taken: 511 characters, 2047 bytes in UTF-8.
    static constexpr int kMaxPathCharacters = 511;
    static constexpr int kMaxPathBytes = 2047;

    explicit CMACCursorSoundCapture(IUnknown* outer = nullptr);

    // ICaptureStreamEx, ICaptureStreamControl, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // Copies the path: 0. A path longer than the limits above is refused (0x80000008) and leaves the
    // source silent.
    HRESULT AddClickVoiceFile(wchar_t* path);
    // Once: fills the pool, decodes the file (a missing or undecodable file leaves it silent): 0.
    HRESULT Init() override;
    HRESULT Start() override;
    HRESULT LockFrame(MEDIA_FRAME** frame) override;
    HRESULT UnlockFrame(MEDIA_FRAME* frame) override;
    HRESULT GetStreamInfo(StreamInfo* info) override;
    // Code 1 ends the thread, empties the pool and stops playing; every code answers 0.
    HRESULT Control(int code, void* value) override;
    // Plays the click from its start: 0.
    HRESULT CursorClick();

    // Mixes the click into a frame of 16-bit samples from the play position on; at the click's end
    // the source becomes silent. Nothing when silent or for fewer than 2 bytes.
    void MixVoice(MEDIA_FRAME* frame);

    // Decoded click bytes (0 when none was decoded).
    int ClickBytes() const;
    bool IsPlaying() const;

    int svc() override;

protected:
    ~CMACCursorSoundCapture() override;

private:
    void Uninit();
    // Decodes the file into m_click once.
    void LoadWave();

    StreamInfo m_info{};
    wchar_t m_path[512] = {};
    mutable std::mutex m_clickMutex;
    std::vector<int16_t> m_click;
    int64_t m_playPosition = -1; // in samples; -1 when silent
    int32_t m_initialised = 0;
    timbrix::CCaptureBase m_pool{kFrameBytes};
};
