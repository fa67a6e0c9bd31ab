#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureESStream.h"
#include "ComSupport/ICaptureStreamEx.h"
#include "ComSupport/IEncodeFilter.h"
#include "ComSupport/posix_event.h"
#include "libfendra/EncoderInfo.h"
#include "solvane/CaptureClock.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The common base of the engine's encode filters: the stream's encode setting, the outside encoder
// picked for its codec FourCC (with the hardware bit rate and the fall-back to "C264"), the codec
// configuration record and the clock all time stamps of the filter count from. One worker thread,
// whose body a subclass provides after calling this base body.
//
// Threads: Init, Start, Pause, Resume, Abort and Close come from the engine's controlling thread;
// the worker reads the paused flag, the start time and the run gate. Close releases the worker from
// every wait it may be in (started, go, run gate) before joining it.
//
// Time stamps are (now - start time) / 100, in 100-ns units; Resume moves the start time forward by
// the length of the pause, so paused time is cut out of the stream's time line.
class CCaptureBase : public scombase::CUnknown, public IEncodeFilter, public BaseThread {
public:
    DECLARE_IUNKNOWN

    // IEncodeFilter, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // Opens the encoder and starts the worker, which waits for Start: 0, or 0x80000008 when there
    // is no input (but for event streams), the input cannot start, or no encoder opens.
    HRESULT Init() override;
    // Lets the worker run: 0.
    HRESULT Start() override;
    // Aborts, stops the input (control 1), releases every wait, joins the worker, makes the codec
    // configuration again and releases the input: 0.
    HRESULT Close() override;
    HRESULT SetInputStream(ICaptureStreamEx* stream) override;
    HRESULT GetInputStream(ICaptureStreamEx** stream) override;
    HRESULT SetOutputStream(ICaptureESStream* stream) override;
    HRESULT SetEncodeSetting(_StreamEncodeSetting* setting) override;
    HRESULT GetEncodeSetting(_StreamEncodeSetting* setting) override;
    HRESULT SetFileFormat(unsigned int format) override;
    HRESULT GetFileFormat(unsigned int* format) override;
    // The owned record: 0, or 1 when there is none. It stays the filter's.
    HRESULT GetExtradata(_EncoderExtradata** extradata) override;
    HRESULT Pause() override;
    // Cuts the pause out of the time line; nothing when not paused.
    HRESULT Resume() override;
    HRESULT SetRecordType(VAVScreenRecordingStreamType type) override;
    HRESULT GetRecordType(VAVScreenRecordingStreamType* type) override;
    // Notes the abort time the first time only, and asks the worker to end: 0.
    HRESULT Abort() override;
    // Stores both; answers 1, which the engine reads as "go on to the next filter".
    HRESULT SetCallback(int (*callback)(void* user, long code, long value), void* user) override;
    HRESULT SetQuality(CaptureQuality quality) override;
    HRESULT SetCropRect(tagRECT rect) override;

    // The base body: sets the started event, waits for Start, notes the start time.
    int svc() override;

    // "E264", "I264", "N264", "AAVC", "CAMF" and "IXBX".
    static bool checkHWAccelFormat(unsigned int codec);
    // The bit rate a hardware H.264 encoder is opened with: width x height x 1.5 x 8 x frame rate / d,
    // truncated, with the frame rate at most 60 and d 120 from width 1281 on, else 80 below height
    // 721, else 120; quality 1 divides by 1.5, quality 2 multiplies by 1.5.
    static int32_t HardwareBitRate(int32_t width, int32_t height, double frameRate, CaptureQuality quality);

    // Looks an encoder descriptor up by codec FourCC.
    using EncoderLookup = const EncoderInfo* (*)(unsigned int codec);
    // Both before Init; the defaults are the system clock and libfendra's FindEncoderInfo.
    void SetClock(CaptureClock* clock);
    void SetEncoderLookup(EncoderLookup lookup);

protected:
    explicit CCaptureBase(IUnknown* outer);
    // Ends the worker first; a subclass whose worker uses its own members calls StopThread in its
    // own destructor.
    ~CCaptureBase() override;

    // Aborts the worker, releases its waits and joins it.
    void StopThread();
    // Makes the codec configuration record again from the encoder (an empty record without one).
    void CreateExtraData();
    void DestroyExtraData();
    // True when the record is missing or incomplete: no record, a length below 1 or a null buffer.
    bool ExtraDataIncomplete() const;

    // Called by Resume with the length of the pause, under the time lock, before the worker may run.
    virtual void OnResumed(uint64_t pauseNS);

    uint64_t NowNS() { return m_clock->NowNS(); }
    // (now - start time) / 100.
    int64_t ElapsedStamp();
    uint64_t StartTimeNS();
    // The start time, with m_timeMutex held.
    uint64_t StartTimeLocked() const { return m_startTimeNS; }
    bool IsPaused() const { return m_paused.load() != 0; }
    // How long the filter has been paused (0 when it is not).
    uint64_t PausedForNS();
    bool StopRequested() const;
    int64_t AbortTimeNS() const { return int64_t(m_abortTimeNS.load()); }

    ICaptureStreamEx* m_pInput = nullptr;
    ICaptureESStream* m_pOutput = nullptr;
    _EncoderExtradata* m_pExtradata = nullptr;
    _StreamEncodeSetting m_setting{};
    const EncoderInfo* m_pEncoderInfo = nullptr;
    void* m_hEncoder = nullptr;
    // The codec the encoder is made for ("VTHW" for "CVTB", "C264" after a fall-back).
    uint32_t m_encoderCodec = 0;
    uint32_t m_fileFormat = 0;
    std::unique_ptr<EncodeParamBlock> m_param;
    posix_event m_runGate{0, 0};
    VAVScreenRecordingStreamType m_recordType = VAVStreamTypeNone;
    CaptureCallback m_callback = nullptr;
    void* m_callbackUser = nullptr;
    CaptureQuality m_quality = CaptureQualityNormal;
    int32_t m_cropFlag = 0;
    tagRECT m_crop{};
    posix_event m_startedEvent{0, 0};
    posix_event m_goEvent{0, 0};
    CaptureClock* m_clock = &CaptureClock::System();
    EncoderLookup m_encoderLookup = &FindEncoderInfo;
    // Guards the start time and the pause fields, and what OnResumed changes.
    std::mutex m_timeMutex;

private:
    // Starts the worker and waits until it runs: 0, or 0x80000008 when no thread starts.
    HRESULT StartWorker();
    // Opens m_pEncoderInfo / m_hEncoder for the prepared parameter block; false when none opens.
    bool OpenEncoder(uint32_t copiedCodec);

    uint64_t m_startTimeNS = 0;
    std::atomic<int32_t> m_paused{0};
    uint64_t m_pauseStartNS = 0;
    uint64_t m_lastPauseNS = 0;
    std::atomic<bool> m_abortNoted{false};
    std::atomic<uint64_t> m_abortTimeNS{0};
};
