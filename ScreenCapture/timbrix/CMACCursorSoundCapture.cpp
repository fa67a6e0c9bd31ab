/*
 * Turns a sound file into a live 16-bit stream that carries the sound after a click. Init fills
 * the pool and decodes the file into m_click, so the path has to be given before it; Start then
 * runs svc, which mixes the click into a blank frame and queues it for LockFrame. CursorClick
 * merely sets the play position, which the thread picks up when it next mixes. Uninit stops the
 * thread before it frees the pool the thread writes to.
 */
#include "timbrix/CMACCursorSoundCapture.h"

#include "ComSupport/CaptureCodes.h"
#include "ComSupport/SyncEvent.h"
#include "Scribbal/QVLogEx.h"
#include "Scribbal/WideText.h"
#include "libfendra/FendraClock.h"
#include "timbrix/AudioMix.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

constexpr int kClickRate = 44100;
constexpr int kClickChannels = 2;
// 50 ms in nanoseconds. Has to agree with the division by 20 in svc, which gives the bytes of the
// same span.
constexpr uint64_t kFrameIntervalNS = 50000000;

void closeInput(AVFormatContext* context)
{
    avformat_close_input(&context);
}

} // namespace

CMACCursorSoundCapture::CMACCursorSoundCapture(IUnknown* outer) : CUnknown(outer) {}

CMACCursorSoundCapture::~CMACCursorSoundCapture()
{
    Uninit();
}

HRESULT CMACCursorSoundCapture::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureStreamEx>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamEx*>(this), out);
    }
    if (out && iid == uuidof_class<ICaptureStreamControl>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureStreamControl*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CMACCursorSoundCapture::AddClickVoiceFile(wchar_t* path)
{
    // Cleared first, so a refused path leaves no earlier one behind for LoadWave.
    m_path[0] = L'\0';
    if (!path) {
        return E_FAIL;
    }
    const std::size_t length = std::wcslen(path);
    if (length > std::size_t(kMaxPathCharacters) || Scribbal::WideToUtf8(path).size() > std::size_t(kMaxPathBytes)) {
        QVLogEx(L"[AudioCapture] Click sound path of %d characters is too long; the click stays silent", int(length));
        return E_FAIL;
    }
    // The + 1 copies the terminating 0; 511 characters and the 0 fill the 512 of m_path exactly.
    std::wmemcpy(m_path, path, length + 1);
    return S_OK;
}

HRESULT CMACCursorSoundCapture::Init()
{
    if (m_initialised) {
        return S_OK;
    }
    Uninit();
    m_pool.Init();
    m_info = PreparedStreamInfo();
    m_info.mediaType = MEDIA_KIND_AUDIO;
    m_info.fourcc = FourCC::PCM;
    m_info.sampleRate = kClickRate;
    m_info.channels = kClickChannels;
    m_info.bitsPerSample = 16;
    LoadWave();
    m_initialised = 1;
    return S_OK;
}

HRESULT CMACCursorSoundCapture::Start()
{
    BaseThread::Start();
    return S_OK;
}

HRESULT CMACCursorSoundCapture::LockFrame(MEDIA_FRAME** frame)
{
    return m_pool.LockFrame(frame);
}

HRESULT CMACCursorSoundCapture::UnlockFrame(MEDIA_FRAME* frame)
{
    return m_pool.UnlockFrame(frame);
}

HRESULT CMACCursorSoundCapture::GetStreamInfo(StreamInfo* info)
{
    if (!info) {
        return E_POINTER;
    }
    *info = m_info;
    return S_OK;
}

HRESULT CMACCursorSoundCapture::Control(int code, void*)
{
    if (code == CAPTURE_CONTROL_STOP) {
        Uninit();
    }
    return S_OK;
}

HRESULT CMACCursorSoundCapture::CursorClick()
{
    std::lock_guard lock(m_clickMutex);
    // With nothing decoded the position stays -1, which keeps MixVoice from indexing an empty
    // m_click. A click during playback starts the sound over instead of layering a second one.
    if (!m_click.empty()) {
        m_playPosition = 0;
    }
    return S_OK;
}

int CMACCursorSoundCapture::ClickBytes() const
{
    std::lock_guard lock(m_clickMutex);
    return int(m_click.size() * sizeof(int16_t));
}

bool CMACCursorSoundCapture::IsPlaying() const
{
    std::lock_guard lock(m_clickMutex);
    return m_playPosition >= 0;
}

void CMACCursorSoundCapture::Uninit()
{
    // The thread has to end before the pool goes, because svc works on frames from it. The click
    // mutex is taken after the wait, since svc needs it in MixVoice to finish a frame.
    Abort();
    Wait(INFINITE);
    m_pool.Uninit();
    std::lock_guard lock(m_clickMutex);
    m_playPosition = -1;
    m_initialised = 0;
}

void CMACCursorSoundCapture::MixVoice(MEDIA_FRAME* frame)
{
    if (!frame || !frame->audio.data || frame->audio.size < 2) {
        return;
    }
    std::lock_guard lock(m_clickMutex);
    if (m_playPosition < 0) {
        return;
    }
    auto* samples = reinterpret_cast<int16_t*>(frame->audio.data);
    const int count = frame->audio.size / 2;
    const auto clickSamples = int64_t(m_click.size());
    // Counts single samples, left and right alike, and the position carries over between frames: a
    // click of 10000 samples fills the 4410 of one frame and of the next, then 1180 of a third,
    // after which the position becomes -1.
    for (int i = 0; i < count; ++i) {
        samples[i] = MixClickSample(samples[i], m_click[std::size_t(m_playPosition)]);
        if (++m_playPosition >= clickSamples) {
            m_playPosition = -1;
            break;
        }
    }
}

int CMACCursorSoundCapture::svc()
{
    uint64_t t = GetTimeNS();
    // 44100 * 2 * 2 / 20 = 8820 bytes, well inside the 65536-byte buffer.
    const int frameBytes = kClickRate * kClickChannels * 2 / 20;
    while (StopEvent()->Wait(0) != S_OK) {
        SleepToNS(t);
        MEDIA_FRAME* frame = m_pool.GetEmptyFrame();
        if (!frame) {
            // No empty frame: t is not advanced, so the timestamps go on without a gap once frames
            // come back.
            StopEvent()->Wait(40);
            continue;
        }
        // Pool frames are reused, so the samples of the last round are wiped before the click is
        // added.
        std::memset(frame->audio.data, 0, std::size_t(kFrameBytes));
        frame->sampleRate = kClickRate;
        frame->channels = kClickChannels;
        frame->audio.bitsPerSample = 16;
        frame->audio.size = frameBytes;
        // In units of 100 ns, 50000000 / 100 = 500000, while pts and dts below carry nanoseconds.
        frame->duration = int32_t(kFrameIntervalNS / 100);
        MixVoice(frame);
        frame->pts = int64_t(t);
        frame->dts = int64_t(t);
        m_pool.PutFrame(frame);
        t += kFrameIntervalNS;
    }
    return 0;
}

// Decodes into a local vector and stores it at the end, so the click mutex is not held during file
// work and a failure leaves m_click empty. A click decoded earlier is kept, so a later Init does
// not decode again.
void CMACCursorSoundCapture::LoadWave()
{
    {
        std::lock_guard lock(m_clickMutex);
        if (!m_click.empty()) {
            return;
        }
    }
    if (m_path[0] == L'\0') {
        return;
    }
    const std::string path = Scribbal::WideToUtf8(m_path);
    if (access(path.c_str(), R_OK) != 0) {
        QVLogEx(L"[AudioCapture] Click sound file %ls cannot be read; the click stays silent", m_path);
        return;
    }
    AVFormatContext* rawInput = nullptr;
    if (avformat_open_input(&rawInput, path.c_str(), nullptr, nullptr) < 0) {
        QVLogEx(L"[AudioCapture] Click sound file %ls cannot be opened", m_path);
        return;
    }
    // avformat_open_input frees the context itself on failure, so ownership begins here.
    CHandle<AVFormatContext, closeInput> input(rawInput);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        return;
    }
    CHandle<AVCodecContext, avcodec_free_context> decoder;
    int streamIndex = -1;
    // Takes the first audio stream whose decoder opens; a stream that fails is passed over for the
    // next.
    for (unsigned i = 0; i < input->nb_streams && streamIndex < 0; ++i) {
        const AVCodecParameters* parameters = input->streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_AUDIO) {
            continue;
        }
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec) {
            continue;
        }
        decoder.reset(avcodec_alloc_context3(codec));
        if (decoder && avcodec_parameters_to_context(decoder.get(), parameters) >= 0 &&
            avcodec_open2(decoder.get(), codec, nullptr) >= 0) {
            streamIndex = int(i);
        } else {
            decoder.reset();
        }
    }
    if (streamIndex < 0) {
        QVLogEx(L"[AudioCapture] Click sound file %ls has no audio stream that decodes", m_path);
        return;
    }
    const int channels = decoder->ch_layout.nb_channels;
    std::unique_ptr<AudioResampler> resampler;
    // Planar 16-bit audio also needs the resampler, since its channels lie in separate planes and
    // the plain copy below reads interleaved samples.
    if (channels != kClickChannels || decoder->sample_rate != kClickRate || decoder->sample_fmt != AV_SAMPLE_FMT_S16) {
        resampler =
            AudioResampler::create(channels, decoder->sample_rate, kClickChannels, kClickRate, decoder->sample_fmt);
        if (!resampler) {
            return;
        }
    }

    std::vector<int16_t> click;
    CHandle<AVPacket, av_packet_free> packet(av_packet_alloc());
    CHandle<AVFrame, av_frame_free> frame(av_frame_alloc());
    if (!packet || !frame) {
        return;
    }
    std::vector<int16_t> chunk;
    bool full = false;
    auto receive = [&]() {
        while (!full && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            const int samples = frame->nb_samples;
            if (resampler) {
                // Room for the converted chunk, with 256 samples per channel to spare: 1152
                // samples at 48000 Hz give 1058 + 256 = 1314.
                const int capacity = int(int64_t(samples) * kClickRate / decoder->sample_rate) + 256;
                chunk.assign(std::size_t(capacity) * kClickChannels, 0);
                const int got = resampler->Convert(frame->extended_data, samples,
                                                   reinterpret_cast<uint8_t*>(chunk.data()), capacity);
                chunk.resize(std::size_t(std::max(got, 0)) * kClickChannels);
            } else {
                const auto* data = reinterpret_cast<const int16_t*>(frame->data[0]);
                chunk.assign(data, data + std::size_t(samples) * kClickChannels);
            }
            // Stop before the chunk after this one could pass the limit.
            if ((click.size() + chunk.size() * 2) * sizeof(int16_t) > std::size_t(kMaxClickBytes)) {
                full = true;
            }
            if ((click.size() + chunk.size()) * sizeof(int16_t) <= std::size_t(kMaxClickBytes)) {
                click.insert(click.end(), chunk.begin(), chunk.end());
            }
            av_frame_unref(frame.get());
        }
    };
    while (!full && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == streamIndex && avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
            receive();
        }
        av_packet_unref(packet.get());
    }
    // A null packet drains the decoder, which may still hold frames after the last packet.
    if (!full && avcodec_send_packet(decoder.get(), nullptr) >= 0) {
        receive();
    }
    std::lock_guard lock(m_clickMutex);
    m_click = std::move(click);
}
