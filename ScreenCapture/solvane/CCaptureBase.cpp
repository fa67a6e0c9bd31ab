/*
 * Implements the life cycle shared by the encode filters. Init starts the input, builds the
 * parameter block from the setting and the input's stream info, opens an encoder where one is
 * needed, and starts a worker that parks until Start. Pause and Resume shift the start time under
 * the time mutex, while Abort, Close and StopThread set every event the worker may wait on and
 * then join it. The configuration record is rebuilt from the open encoder and owned here. Input,
 * output and setting have to be in place before Init, which reads them once to choose the encoder.
 */
#include "solvane/CCaptureBase.h"

#include "ComSupport/ICaptureStreamControl.h"
#include "ComSupport/SyncEvent.h"
#include "Scribbal/QVLogEx.h"
#include "solvane/CropRect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The hardware H.264 encoders that are opened with a computed bit rate.
bool takesHardwareBitRate(uint32_t codec)
{
    return CCaptureBase::checkHWAccelFormat(codec) || codec == FourCC::VTHW;
}

uint8_t* copyOf(const uint8_t* data, int32_t length)
{
    // Null when memory runs out; callers check the result and pass only lengths of at least 1.
    auto* copy = new (std::nothrow) uint8_t[std::size_t(length)];
    if (copy) {
        std::memcpy(copy, data, std::size_t(length));
    }
    return copy;
}

void copySetting(EncodeSettingCopy& part, const _StreamEncodeSetting& setting)
{
    // Copies one run of raw bytes, so the fields of EncodeSettingCopy must keep the order and
    // sizes they have in the setting from that offset on.
    std::memcpy(&part, reinterpret_cast<const uint8_t*>(&setting) + kStreamEncodeSettingCopyOffset,
                kStreamEncodeSettingCopySize);
}

} // namespace

CCaptureBase::CCaptureBase(IUnknown* outer) : CUnknown(outer), m_param(std::make_unique<EncodeParamBlock>())
{
    std::memset(m_param.get(), 0, sizeof(EncodeParamBlock));
}

CCaptureBase::~CCaptureBase()
{
    // The worker may still be using the output, the encoder and the input, so it is joined before
    // any of them is let go.
    StopThread();
    DestroyExtraData();
    if (m_pOutput) {
        m_pOutput->Release();
    }
    if (m_hEncoder && m_pEncoderInfo && m_pEncoderInfo->destroy) {
        m_pEncoderInfo->destroy(m_hEncoder);
    }
    if (m_pInput) {
        m_pInput->Release();
    }
}

HRESULT CCaptureBase::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<IEncodeFilter>::get_guid()) {
        // The cast selects the IEncodeFilter part of an object with several bases; a plain this
        // would be the wrong pointer for the caller.
        return scombase::GetInterface(static_cast<IEncodeFilter*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

bool CCaptureBase::checkHWAccelFormat(unsigned int codec)
{
    switch (codec) {
    case FourCC::E264:
    case FourCC::I264:
    case FourCC::N264:
    case FourCC::AAVC:
    case FourCC::CAMF:
    case FourCC::IXBX:
        return true;
    default:
        return false;
    }
}

int32_t CCaptureBase::HardwareBitRate(int32_t width, int32_t height, double frameRate, CaptureQuality quality)
{
    // A 120 fps stream gets the same rate as a 60 fps one.
    if (frameRate > 60.0) {
        frameRate = 60.0;
    }
    const double divisor = width >= 1281 ? 120.0 : (height < 721 ? 80.0 : 120.0);
    const int64_t pixels = int64_t(width) * int64_t(height);
    // For 1920x1080 at 30: 2073600 * 12 * 30 / 120 = 6220800 bits per second; lower quality gives
    // 4147200, higher 9331200. For 1280x720 at 30 the divisor is 80, which gives 4147200.
    auto bitRate = int64_t(double(pixels) * 1.5 * 8.0 * frameRate / divisor);
    if (quality == CaptureQualityLower) {
        bitRate = int64_t(double(bitRate) / 1.5);
    } else if (quality == CaptureQualityHigher) {
        bitRate = int64_t(double(bitRate) * 1.5);
    }
    // Negative sizes that give a negative product end as 0, and huge ones stop at the largest
    // int32_t instead of wrapping.
    return int32_t(std::clamp<int64_t>(bitRate, 0, INT32_MAX));
}

void CCaptureBase::SetClock(CaptureClock* clock)
{
    // Null restores the default, so m_clock can be used without a check.
    m_clock = clock ? clock : &CaptureClock::System();
}

void CCaptureBase::SetEncoderLookup(EncoderLookup lookup)
{
    m_encoderLookup = lookup ? lookup : &FindEncoderInfo;
}

HRESULT CCaptureBase::Init()
{
    if (!m_pInput) {
        // Event streams are the one kind that may run without an input; they start the worker with
        // no encoder.
        if (m_setting.encodeType != MEDIA_KIND_EVENT) {
            return E_FAIL;
        }
        return StartWorker();
    }
    // The input is started before its stream info is asked for, because the size, rate and format
    // read below come from that info.
    if (FAILED(m_pInput->Start())) {
        return E_FAIL;
    }
    StreamInfo info = PreparedStreamInfo();
    m_pInput->GetStreamInfo(&info);

    std::memset(m_param.get(), 0, sizeof(EncodeParamBlock));
    m_param->fileFormat = m_fileFormat;
    uint32_t copiedCodec = 0;
    if (m_setting.encodeType == MEDIA_KIND_AUDIO) {
        // The input's own sample rate and channel count replace those of the setting before the
        // copy, so the encoder is opened for what really arrives.
        m_setting.sampleRate = info.sampleRate;
        m_setting.channels = info.channels;
        copySetting(m_param->audio, m_setting);
        copiedCodec = m_param->audio.codec;
        m_encoderCodec = m_setting.codec;
    } else if (m_setting.encodeType == MEDIA_KIND_VIDEO) {
        // If either side is missing, both are taken from the input, so a width is never paired
        // with a height from another source.
        if (m_setting.width < 1 || m_setting.height < 1) {
            m_setting.width = info.width;
            m_setting.height = info.height;
        }
        copySetting(m_param->video, m_setting);
        copiedCodec = m_param->video.codec;
        // The parameter block keeps CVTB while the encoder is looked up as VTHW; copiedCodec lets
        // OpenEncoder tell this case from a setting that named VTHW itself.
        m_encoderCodec = copiedCodec == FourCC::CVTB ? FourCC::VTHW : m_setting.codec;
    }

    // JPEG streams take no encoder: camera JPEG frames pass through, "FJPG" compresses by itself.
    if (info.fourcc == FourCC::MJPG) {
        m_param->video.codec = FourCC::MJPG;
        m_setting.codec = FourCC::MJPG;
    }
    if (info.fourcc == FourCC::MJPG || m_setting.codec == FourCC::FJPG) {
        m_encoderCodec = m_setting.codec;
        tagRECT crop = m_crop;
        // The setting takes the crop's size only if the clamped crop is smaller than the frame in
        // at least one direction; a crop covering the whole frame changes nothing.
        if (m_cropFlag && ClampCropToFrame(crop, info.width, info.height) &&
            (CropWidth(crop) < info.width || CropHeight(crop) < info.height)) {
            m_setting.width = CropWidth(crop);
            m_setting.height = CropHeight(crop);
        }
        // No encoder is open on this path, so the record carries just the record type.
        CreateExtraData();
        return StartWorker();
    }

    if (m_setting.encodeType == MEDIA_KIND_VIDEO || m_setting.encodeType == MEDIA_KIND_AUDIO) {
        if (!OpenEncoder(copiedCodec)) {
            return E_FAIL;
        }
        CreateExtraData();
    }
    return StartWorker();
}

bool CCaptureBase::OpenEncoder(uint32_t copiedCodec)
{
    m_pEncoderInfo = m_encoderLookup(m_encoderCodec);
    if (!m_pEncoderInfo || !m_pEncoderInfo->create) {
        return false;
    }
    if (takesHardwareBitRate(m_encoderCodec)) {
        // The capped frame rate and computed bit rate go into a copy, so m_param still holds the
        // setting's values if the software encoder has to be opened from it.
        auto block = std::make_unique<EncodeParamBlock>(*m_param);
        if (block->video.frameRate > 60.0) {
            block->video.frameRate = 60.0;
        }
        block->video.videoBitRate =
            HardwareBitRate(block->video.width, block->video.height, block->video.frameRate, m_quality);
        QVLogEx(L"[CCaptureBase]Resetting video param framerate:%lf", block->video.frameRate);
        m_hEncoder = m_pEncoderInfo->create(m_encoderCodec, block.get());
    } else {
        if (m_param->video.codec == FourCC::C264) {
            m_param->video.videoBitRate = m_quality;
        }
        m_hEncoder = m_pEncoderInfo->create(m_encoderCodec, m_param.get());
    }
    if (m_hEncoder) {
        return true;
    }
    // Only the listed hardware codecs and CVTB fall back to software. A setting that asked for
    // VTHW directly fails here, as does any software codec.
    if (!checkHWAccelFormat(m_encoderCodec) && copiedCodec != FourCC::CVTB) {
        return false;
    }
    QVLogEx(L"[CCaptureBase]Init hwaccel encoder error!!!Resetting software encoder!!!");
    // The setting is changed too, so GetEncodeSetting reports the codec really in use after a
    // fall-back.
    m_setting.codec = FourCC::C264;
    m_param->video.codec = FourCC::C264;
    // The software encoder reads the quality where the others take a bit rate.
    m_param->video.videoBitRate = m_quality;
    m_encoderCodec = FourCC::C264;
    m_pEncoderInfo = m_encoderLookup(FourCC::C264);
    if (!m_pEncoderInfo || !m_pEncoderInfo->create) {
        return false;
    }
    m_hEncoder = m_pEncoderInfo->create(FourCC::C264, m_param.get());
    return m_hEncoder != nullptr;
}

HRESULT CCaptureBase::StartWorker()
{
    // Both events are cleared before the thread exists; one left set by an earlier Close would let
    // the new worker run on without Start.
    m_startedEvent.reset();
    m_goEvent.reset();
    if (!BaseThread::Start()) {
        return E_FAIL;
    }
    // Released by the base svc, so a subclass's svc must call it, or Init stays blocked here.
    m_startedEvent.wait(INFINITE);
    return S_OK;
}

HRESULT CCaptureBase::Start()
{
    m_goEvent.set();
    return S_OK;
}

HRESULT CCaptureBase::Close()
{
    // The abort time is noted before the input is stopped, so the time stopping takes does not
    // count as recorded.
    Abort();
    if (m_pInput) {
        ICaptureStreamControl* control = nullptr;
        if (SUCCEEDED(m_pInput->QueryInterface(uuidof_class<ICaptureStreamControl>::get_guid(),
                                               reinterpret_cast<void**>(&control))) &&
            control) {
            control->Control(CAPTURE_CONTROL_STOP, nullptr);
            control->Release();
        }
    }
    m_startedEvent.set();
    // If Start was never called, the worker leaves its wait here and then finds the stop request
    // already made.
    m_goEvent.set();
    m_runGate.set();
    Wait(INFINITE);
    // After the join nothing else touches the record, and the encoder has seen its last frame. The
    // old record is freed, so pointers from an earlier GetExtradata end here.
    CreateExtraData();
    if (m_pInput) {
        m_pInput->Release();
        m_pInput = nullptr;
    }
    return S_OK;
}

void CCaptureBase::StopThread()
{
    // Does the worker part of Close but neither stops nor releases the input, and is called again
    // from destructors after Close.
    Abort();
    m_startedEvent.set();
    m_goEvent.set();
    m_runGate.set();
    Wait(INFINITE);
}

HRESULT CCaptureBase::SetInputStream(ICaptureStreamEx* stream)
{
    if (!stream) {
        return E_FAIL;
    }
    // Taking the new reference first keeps the stream alive when the same one is set again.
    stream->AddRef();
    if (m_pInput) {
        m_pInput->Release();
    }
    m_pInput = stream;
    return S_OK;
}

HRESULT CCaptureBase::GetInputStream(ICaptureStreamEx** stream)
{
    if (!stream) {
        return E_POINTER;
    }
    *stream = m_pInput;
    if (m_pInput) {
        m_pInput->AddRef();
    }
    return S_OK;
}

HRESULT CCaptureBase::SetOutputStream(ICaptureESStream* stream)
{
    if (stream) {
        // Unlike the input, a null output is accepted and simply detaches the current one.
        stream->AddRef();
    }
    if (m_pOutput) {
        m_pOutput->Release();
    }
    m_pOutput = stream;
    return S_OK;
}

HRESULT CCaptureBase::SetEncodeSetting(_StreamEncodeSetting* setting)
{
    if (!setting) {
        return E_POINTER;
    }
    // The encoder is opened from the values present at Init; a later call does not reach an
    // encoder that is already open.
    std::memcpy(&m_setting, setting, sizeof m_setting);
    return S_OK;
}

HRESULT CCaptureBase::GetEncodeSetting(_StreamEncodeSetting* setting)
{
    if (!setting) {
        return E_POINTER;
    }
    std::memcpy(setting, &m_setting, sizeof m_setting);
    return S_OK;
}

HRESULT CCaptureBase::SetFileFormat(unsigned int format)
{
    m_fileFormat = format;
    return S_OK;
}

HRESULT CCaptureBase::GetFileFormat(unsigned int* format)
{
    if (!format) {
        return E_POINTER;
    }
    *format = m_fileFormat;
    return S_OK;
}

HRESULT CCaptureBase::GetExtradata(_EncoderExtradata** extradata)
{
    if (!extradata) {
        return E_POINTER;
    }
    *extradata = m_pExtradata;
    return m_pExtradata ? S_OK : S_FALSE;
}

HRESULT CCaptureBase::Pause()
{
    std::lock_guard lock(m_timeMutex);
    // The gate is shut before the paused flag is raised, so a worker that sees the flag also finds
    // the gate closed.
    m_runGate.reset();
    m_pauseStartNS = NowNS();
    m_paused.store(1);
    return S_OK;
}

HRESULT CCaptureBase::Resume()
{
    std::lock_guard lock(m_timeMutex);
    if (!m_paused.load()) {
        return S_OK;
    }
    const uint64_t now = NowNS();
    m_lastPauseNS = now > m_pauseStartNS ? now - m_pauseStartNS : 0;
    // With a start at 1 s, a pause at 5 s and Resume at 8 s, the start moves to 4 s, so the stamp
    // at 8 s is again 4 s, as it was at the pause.
    m_startTimeNS += m_lastPauseNS;
    OnResumed(m_lastPauseNS);
    // Cleared only after the start time and the subclass's state are updated, so the worker does
    // not go on with half of the change.
    m_paused.store(0);
    m_runGate.set();
    return S_OK;
}

// Overrides run with m_timeMutex held, and it is not recursive: they must use StartTimeLocked,
// since StartTimeNS, ElapsedStamp and PausedForNS would deadlock.
void CCaptureBase::OnResumed(uint64_t) {}

HRESULT CCaptureBase::SetRecordType(VAVScreenRecordingStreamType type)
{
    m_recordType = type;
    return S_OK;
}

HRESULT CCaptureBase::GetRecordType(VAVScreenRecordingStreamType* type)
{
    if (!type) {
        return E_POINTER;
    }
    *type = m_recordType;
    return S_OK;
}

HRESULT CCaptureBase::Abort()
{
    bool noted = false;
    // Close and the destructors call Abort again; the exchange keeps the time of the first call.
    // It is stored before the thread is told to stop, so a worker that sees the stop can already
    // read it.
    if (m_abortNoted.compare_exchange_strong(noted, true)) {
        m_abortTimeNS.store(NowNS());
    }
    BaseThread::Abort();
    return S_OK;
}

HRESULT CCaptureBase::SetCallback(int (*callback)(void* user, long code, long value), void* user)
{
    m_callback = callback;
    m_callbackUser = user;
    return S_FALSE;
}

HRESULT CCaptureBase::SetQuality(CaptureQuality quality)
{
    m_quality = quality;
    return S_OK;
}

HRESULT CCaptureBase::SetCropRect(tagRECT rect)
{
    m_crop = rect;
    m_cropFlag = 1;
    return S_OK;
}

int CCaptureBase::svc()
{
    m_startedEvent.set();
    m_goEvent.wait(INFINITE);
    std::lock_guard lock(m_timeMutex);
    // Taken after the go event, so the time between Init and Start is not part of the time line.
    m_startTimeNS = NowNS();
    return 0;
}

int64_t CCaptureBase::ElapsedStamp()
{
    std::lock_guard lock(m_timeMutex);
    // Signed, so a clock reading before the start time gives a negative stamp; 2.5 s after the
    // start gives 25000000.
    return (int64_t(NowNS()) - int64_t(m_startTimeNS)) / 100;
}

uint64_t CCaptureBase::PausedForNS()
{
    std::lock_guard lock(m_timeMutex);
    if (!m_paused.load()) {
        return 0;
    }
    const uint64_t now = NowNS();
    return now > m_pauseStartNS ? now - m_pauseStartNS : 0;
}

uint64_t CCaptureBase::StartTimeNS()
{
    std::lock_guard lock(m_timeMutex);
    return m_startTimeNS;
}

bool CCaptureBase::StopRequested() const
{
    // A timeout of zero makes this a poll that does not block the worker's loop.
    return StopEvent()->Wait(0) == S_OK;
}

void CCaptureBase::CreateExtraData()
{
    DestroyExtraData();
    m_pExtradata = new (std::nothrow) _EncoderExtradata{};
    if (!m_pExtradata) {
        return;
    }
    m_pExtradata->recordType = m_recordType;
    if (!m_pEncoderInfo || !m_hEncoder) {
        return;
    }
    // An encoder that offers getSpsPps is asked for nothing else, even if it returns no parameter
    // sets; the single block is for encoders without that function.
    if (m_pEncoderInfo->getSpsPps) {
        uint8_t* sps = nullptr;
        uint8_t* pps = nullptr;
        int32_t spsLength = 0;
        int32_t ppsLength = 0;
        m_pEncoderInfo->getSpsPps(m_hEncoder, &sps, &spsLength, &pps, &ppsLength);
        if (sps && pps && spsLength >= 1 && ppsLength >= 1) {
            m_pExtradata->buffer1 = copyOf(sps, spsLength);
            m_pExtradata->buffer2 = copyOf(pps, ppsLength);
            // Kind and lengths are filled in only when both copies exist. After a failed copy the
            // lengths stay 0, ExtraDataIncomplete reports true, and DestroyExtraData frees the one
            // that was made.
            if (m_pExtradata->buffer1 && m_pExtradata->buffer2) {
                m_pExtradata->kind = EXTRADATA_SPS_PPS;
                m_pExtradata->length1 = spsLength;
                m_pExtradata->length2 = ppsLength;
            }
        }
    } else if (m_pEncoderInfo->getExtradata) {
        uint8_t* data = nullptr;
        int32_t length = 0;
        m_pEncoderInfo->getExtradata(m_hEncoder, &data, &length);
        if (data && length >= 1) {
            m_pExtradata->buffer1 = copyOf(data, length);
            if (m_pExtradata->buffer1) {
                m_pExtradata->kind = EXTRADATA_SINGLE;
                m_pExtradata->length1 = length;
            }
        }
    }
}

void CCaptureBase::DestroyExtraData()
{
    if (!m_pExtradata) {
        return;
    }
    delete[] m_pExtradata->buffer1;
    delete[] m_pExtradata->buffer2;
    delete m_pExtradata;
    // Cleared so that a second call, as from CreateExtraData or the destructor, finds nothing to
    // free.
    m_pExtradata = nullptr;
}

bool CCaptureBase::ExtraDataIncomplete() const
{
    if (!m_pExtradata) {
        return true;
    }
    if (m_pExtradata->length1 < 1 || !m_pExtradata->buffer1) {
        return true;
    }
    // The second buffer counts only for the SPS/PPS kind; a single block is complete with the
    // first alone.
    return m_pExtradata->kind == EXTRADATA_SPS_PPS && (m_pExtradata->length2 < 1 || !m_pExtradata->buffer2);
}
