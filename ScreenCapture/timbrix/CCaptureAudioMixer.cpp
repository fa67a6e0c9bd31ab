/*
 * Combines several audio streams into one, paced and formatted by the first input. The worker
 * copies a primary frame into an empty pool frame, mixes the other inputs over it, and puts the
 * result in the pool, where LockFrame and UnlockFrame serve the consumer. A secondary input has
 * its own conversion buffer, whose unread rest carries over to the next output frame, so inputs
 * with different frame sizes stay continuous. Inputs are added before Init, which prepares their
 * buffers, and Start follows; a stop ends the worker before anything it uses is released.
 */
#include "timbrix/CCaptureAudioMixer.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/SyncEvent.h"
#include "Scribbal/QVLogEx.h"
#include "timbrix/CMACCursorSoundCapture.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kIdleWaitMs = 40;
// The most bytes of one secondary frame taken at once.
constexpr int kMaxSecondaryFrameBytes = 8388606;

} // namespace

CCaptureAudioMixer::CCaptureAudioMixer(IUnknown* outer) : CUnknown(outer) {}

CCaptureAudioMixer::~CCaptureAudioMixer()
{
    // The worker must be gone before members are destroyed. After an earlier stop the input list
    // is empty, so no input is released twice.
    Uninit();
    if (m_click) {
        // This drops the mixer's own reference to the click source, separate from the one held by
        // its input slot.
        m_click->Release();
    }
}

scombase::CUnknown* CCaptureAudioMixer::CreateInstance(IUnknown* outer, int* result)
{
    return scombase::CreateComponent<CCaptureAudioMixer>(outer, result);
}

HRESULT CCaptureAudioMixer::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out) {
        if (iid == uuidof_class<ICaptureAudioMixer>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureAudioMixer*>(this), out);
        }
        if (iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
        }
        if (iid == uuidof_class<ICaptureStreamControl>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamControl*>(this), out);
        }
        if (iid == uuidof_class<ICaptureStreamProperty>::get_guid()) {
            return scombase::GetInterface(static_cast<ICaptureStreamProperty*>(this), out);
        }
        if (iid == uuidof_class<IAudioVolumeSetting>::get_guid()) {
            return scombase::GetInterface(static_cast<IAudioVolumeSetting*>(this), out);
        }
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CCaptureAudioMixer::InitMixer()
{
    return S_OK;
}

HRESULT CCaptureAudioMixer::AddClickVoiceFile(wchar_t* path)
{
    // The click source is created once; further calls add files to the same object.
    if (!m_click) {
        m_click = new CMACCursorSoundCapture();
        m_click->NonDelegatingAddRef();
    }
    const HRESULT result = m_click->AddClickVoiceFile(path);
    m_click->Init();
    return result;
}

HRESULT CCaptureAudioMixer::AddInputStream(IUnknown* stream)
{
    if (!stream) {
        return E_FAIL;
    }
    ICaptureStreamEx* input = nullptr;
    if (FAILED(stream->QueryInterface(uuidof_class<ICaptureStreamEx>::get_guid(), reinterpret_cast<void**>(&input))) ||
        !input) {
        return E_FAIL;
    }
    if (m_count >= kMaxInputs) {
        QVLogEx(L"[AudioCapture] The mixer takes at most %d inputs; input refused", kMaxInputs);
        // QueryInterface handed over a reference, so each path that does not keep the input has to
        // release it.
        input->Release();
        return E_FAIL;
    }
    StreamInfo info = PreparedStreamInfo();
    input->GetStreamInfo(&info);
    // A stream of another kind is left out yet reported as success, so a caller cannot tell from
    // the answer that it was not added.
    if (info.mediaType != MEDIA_KIND_AUDIO) {
        input->Release();
        return S_OK;
    }
    // The reference from QueryInterface moves into the slot and is released in Uninit. The first
    // stream stored here becomes the primary one.
    m_inputs[std::size_t(m_count++)] = input;
    return S_OK;
}

HRESULT CCaptureAudioMixer::GetOutputStream(IUnknown** stream)
{
    if (!stream) {
        return E_POINTER;
    }
    *stream = static_cast<ICaptureAudioMixer*>(this);
    // The caller receives a reference of its own and has to release it.
    AddRef();
    return S_OK;
}

HRESULT CCaptureAudioMixer::CursorClick()
{
    return m_click ? m_click->CursorClick() : E_FAIL;
}

HRESULT CCaptureAudioMixer::Init()
{
    // A repeated call must not add the click source to a second slot or reset buffers in use.
    if (m_initialised) {
        return S_OK;
    }
    m_pool.Init();
    if (m_click) {
        if (m_count < int(m_inputs.size())) {
            // The click source goes in after the added streams, so it is mixed over them; with no
            // stream added it lands in slot 0 and sets the format itself. The extra reference
            // balances the Release that Uninit does for every slot.
            m_click->AddRef();
            m_inputs[std::size_t(m_count++)] = m_click;
        }
    }
    for (int i = 0; i < m_count; ++i) {
        m_inputs[std::size_t(i)]->Init();
        // Slot 0 is copied straight into the output frame and needs no conversion buffer.
        if (i > 0) {
            Secondary& secondary = m_secondary[std::size_t(i)];
            secondary.buffer.assign(std::size_t(kConversionBytes), 0);
            secondary.readPosition = 0;
            secondary.pending = 0;
        }
    }
    m_initialised = 1;
    return S_OK;
}

HRESULT CCaptureAudioMixer::Start()
{
    for (int i = 0; i < m_count; ++i) {
        // Inputs are started before the worker, which begins to lock their frames as soon as it
        // runs.
        m_inputs[std::size_t(i)]->Start();
    }
    BaseThread::Start();
    return S_OK;
}

HRESULT CCaptureAudioMixer::LockFrame(MEDIA_FRAME** frame)
{
    return m_pool.LockFrame(frame);
}

HRESULT CCaptureAudioMixer::UnlockFrame(MEDIA_FRAME* frame)
{
    return m_pool.UnlockFrame(frame);
}

HRESULT CCaptureAudioMixer::GetStreamInfo(StreamInfo* info)
{
    if (!info) {
        return E_POINTER;
    }
    if (m_count < 1) {
        return E_FAIL;
    }
    // The output has the format of the primary input, since secondaries are converted to it.
    return m_inputs[0]->GetStreamInfo(info);
}

HRESULT CCaptureAudioMixer::GetProperty(CaptureStreamPropertyEnum property, _CaptureStreamProperty* value)
{
    if (m_count < 1) {
        return E_FAIL;
    }
    ICaptureStreamProperty* source = nullptr;
    if (FAILED(m_inputs[0]->QueryInterface(uuidof_class<ICaptureStreamProperty>::get_guid(),
                                           reinterpret_cast<void**>(&source))) ||
        !source) {
        return E_FAIL;
    }
    const HRESULT result = source->GetProperty(property, value);
    source->Release();
    return result;
}

HRESULT CCaptureAudioMixer::SetVolume(float volume)
{
    if (m_count < 1) {
        return E_FAIL;
    }
    // The volume goes to every input that supports the setting; the others are passed over, and
    // the answer is still success.
    for (int i = 0; i < m_count; ++i) {
        IAudioVolumeSetting* setting = nullptr;
        if (SUCCEEDED(m_inputs[std::size_t(i)]->QueryInterface(uuidof_class<IAudioVolumeSetting>::get_guid(),
                                                               reinterpret_cast<void**>(&setting))) &&
            setting) {
            setting->SetVolume(volume);
            setting->Release();
        }
    }
    return S_OK;
}

HRESULT CCaptureAudioMixer::Control(int code, void*)
{
    if (code == CAPTURE_CONTROL_STOP) {
        Uninit();
    }
    return S_OK;
}

void CCaptureAudioMixer::Uninit()
{
    Abort();
    // The worker reads the inputs, their buffers and the pool without a lock, so it has to end
    // before they are torn down below.
    Wait(INFINITE);
    if (m_click) {
        m_click->Control(CAPTURE_CONTROL_STOP, nullptr);
    }
    m_pool.Uninit();
    for (int i = 0; i < m_count; ++i) {
        m_inputs[std::size_t(i)]->Release();
        m_inputs[std::size_t(i)] = nullptr;
        // Assigning a fresh record frees the buffer and the resampler, so no leftover audio or
        // filter history reaches a later session.
        m_secondary[std::size_t(i)] = Secondary{};
    }
    // m_click stays set, so a later Init can put it into a slot again.
    m_count = 0;
    m_initialised = 0;
}

int CCaptureAudioMixer::svc()
{
    while (StopEvent()->Wait(0) != S_OK) {
        MEDIA_FRAME* frame = m_pool.GetEmptyFrame();
        if (!frame) {
            // Waiting on the stop event instead of sleeping lets a stop cut the pause short.
            StopEvent()->Wait(kIdleWaitMs);
            continue;
        }
        if (m_count > 0) {
            MEDIA_FRAME* primary = nullptr;
            m_inputs[0]->LockFrame(&primary);
            if (!primary) {
                // The pool frame was already taken, so it has to go back before the retry.
                m_pool.PutEmptyFrame(frame);
                StopEvent()->Wait(kIdleWaitMs);
                continue;
            }
            const int capacity = frame->audio.capacity;
            int size = std::max(primary->audio.size, 0);
            if (size > capacity) {
                QVLogEx(L"[AudioCapture] A primary frame of %d bytes passes the mixer's frame of %d; %d dropped", size,
                        capacity, size - capacity);
                // The copy must stay within the pool frame: 10000 bytes into a capacity of 8192
                // keeps 8192 and drops 1808.
                size = capacity;
            }
            if (primary->audio.data && size > 0) {
                std::memcpy(frame->audio.data, primary->audio.data, std::size_t(size));
            }
            frame->audio.size = size;
            // The output inherits the primary's stamps unchanged; those of the secondaries play no
            // part.
            frame->pts = primary->pts;
            frame->dts = primary->dts;
            frame->duration = primary->duration;
            StreamInfo target = PreparedStreamInfo();
            m_inputs[0]->GetStreamInfo(&target);
            frame->sampleRate = uint32_t(target.sampleRate);
            frame->channels = target.channels;
            frame->audio.bitsPerSample = uint32_t(target.bitsPerSample);
            // Everything needed has been copied by now, so the primary goes back before the
            // mixing, which may take longer.
            m_inputs[0]->UnlockFrame(primary);
            MixSecondaries(frame, target);
        }
        // A stop may have cut the mixing short, so the frame is returned as empty rather than
        // delivered half mixed.
        if (StopEvent()->Wait(0) == S_OK) {
            m_pool.PutEmptyFrame(frame);
            break;
        }
        m_pool.PutFrame(frame);
    }
    return 0;
}

// Fills the length of the primary frame from each secondary in turn, counting in bytes. With a
// 4096-byte frame, 1000 bytes pending and new input frames of 4096, the loop takes 1000, fetches a
// frame, takes 3096 and leaves 1000 for the next call.
void CCaptureAudioMixer::MixSecondaries(MEDIA_FRAME* frame, const StreamInfo& target)
{
    for (int i = 1; i < m_count; ++i) {
        Secondary& secondary = m_secondary[std::size_t(i)];
        int mixed = 0;
        while (mixed < frame->audio.size && StopEvent()->Wait(0) != S_OK) {
            if (secondary.pending <= 0 && !AddNewFrameOfStreamIndex(i, target)) {
                // An input with nothing to offer ends its own share; the rest of the frame keeps
                // what is already mixed, and the next input still gets its turn.
                break;
            }
            const int n = std::min(secondary.pending, frame->audio.size - mixed);
            auto* a = reinterpret_cast<short*>(frame->audio.data + mixed);
            auto* b = reinterpret_cast<short*>(secondary.buffer.data() + secondary.readPosition);
            int samples = n / 2;
            // One count serves both sides because n already fits both, and MixAudioData leaves it
            // unchanged.
            MixAudioData(&a, &samples, &b, &samples);
            mixed += n;
            secondary.readPosition += n;
            secondary.pending -= n;
        }
    }
}

// Refills the buffer of one secondary with its next frame in the target format. The caller asks
// once the old bytes are used up, so overwriting from the start loses nothing. False means no
// audio was gained, and pending is then not positive.
bool CCaptureAudioMixer::AddNewFrameOfStreamIndex(int index, const StreamInfo& target)
{
    ICaptureStreamEx* input = m_inputs[std::size_t(index)];
    Secondary& secondary = m_secondary[std::size_t(index)];
    // The buffer exists after Init and is emptied by Uninit; without it there is nowhere to
    // convert to.
    if (secondary.buffer.empty()) {
        return false;
    }
    MEDIA_FRAME* frame = nullptr;
    input->LockFrame(&frame);
    if (!frame) {
        return false;
    }
    StreamInfo info = PreparedStreamInfo();
    input->GetStreamInfo(&info);
    int bytes = std::max(frame->audio.size, 0);
    if (bytes >= kConversionBytes) {
        bytes = kMaxSecondaryFrameBytes;
    }
    secondary.readPosition = 0;
    secondary.pending = 0;
    if (!frame->audio.data || bytes == 0) {
        input->UnlockFrame(frame);
        return false;
    }
    if (info.sampleRate == target.sampleRate && info.channels == target.channels) {
        // With equal rate and channel count the bytes are taken as they are, and the copy lets the
        // input have its frame back at once.
        std::memcpy(secondary.buffer.data(), frame->audio.data, std::size_t(bytes));
        secondary.pending = bytes;
        input->UnlockFrame(frame);
        return true;
    }
    // Each input has its own resampler, made again when its format changes: the filter history of
    // one input must never reach another's audio.
    if (!secondary.resampler || !secondary.resampler->Matches(info.channels, info.sampleRate)) {
        secondary.resampler =
            AudioResampler::create(info.channels, info.sampleRate, target.channels, target.sampleRate);
        // The empty pointer makes the next call try again, so a failure is not permanent.
        if (!secondary.resampler) {
            input->UnlockFrame(frame);
            return false;
        }
    }
    // Samples are counted per channel at 2 bytes each: 4096 bytes of stereo are 1024. The lower
    // limit of 1 avoids a division by zero.
    const int inSamples = bytes / (std::max(info.channels, 1) * 2);
    const int outCapacity = kConversionBytes / (std::max(target.channels, 1) * 2);
    const uint8_t* planes[1] = {frame->audio.data};
    const int outSamples = secondary.resampler->Convert(planes, inSamples, secondary.buffer.data(), outCapacity);
    // The frame is held until here because the conversion reads directly from its data.
    input->UnlockFrame(frame);
    if (outSamples <= 0) {
        // Zero is normal while the resampler is still gathering input; negative values are its
        // errors.
        return false;
    }
    // Back from samples per channel to bytes: 480 stereo samples become 1920.
    secondary.pending = target.channels * outSamples * 2;
    return true;
}
