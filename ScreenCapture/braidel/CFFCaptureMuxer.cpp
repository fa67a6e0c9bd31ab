/*
 * Records encoded audio and video into a container through FFmpeg, with keyboard, mouse and marker
 * events kept in a side file. Set-up runs in order: the format and path, ConfigSetting to make the
 * context, NewESStream for each stream, then Open. From there WriteStreamFrame copies frames into
 * a queue and one writer thread passes them to FFmpeg, while events go to the side writer. Close
 * stops the thread, drains the queue, writes the trailer and appends the side file. Packets are
 * written to the context by that thread alone until Close has waited for its end.
 */
#include "braidel/CFFCaptureMuxer.h"

#include "ComSupport/CSingleLock.h"
#include "ComSupport/SyncEvent.h"
#include "Scribbal/QVLogEx.h"
#include "Scribbal/WideText.h"
#include "braidel/CFFESStreamWriter.h"
#include "braidel/MuxerTables.h"
#include "braidel/SkipAppendix.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

extern "C" {
#include <libavcodec/codec_desc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

// How long the writer thread sleeps when no packet waits.
constexpr unsigned int kIdleWaitMs = 30;
// The unit of the video stamps handed in: 100 ns.
constexpr AVRational kStampTimeBase{1, 10000000};
// Written for a 'UREG' stream (the mov muxer's flag 512).
constexpr char kMovFlagsKey[] = "movflags";
constexpr char kMovFlagsUreg[] = "512";

std::wstring errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return Scribbal::Utf8ToWide(text);
}

// Gives `parameters` a copy of `data` with FFmpeg's padding.
bool setExtradata(AVCodecParameters* parameters, const std::vector<uint8_t>& data)
{
    if (data.empty()) {
        return false;
    }
    // The parameters own this buffer and FFmpeg frees it, so it must come from FFmpeg's allocator.
    // The old buffer is released only once the new copy exists; a failure leaves the parameters as
    // they were.
    auto* copy = static_cast<uint8_t*>(av_mallocz(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!copy) {
        return false;
    }
    std::memcpy(copy, data.data(), data.size());
    av_freep(&parameters->extradata);
    parameters->extradata = copy;
    parameters->extradata_size = int(data.size());
    return true;
}

// The codec of a codec FourCC when it is one of `type`; null otherwise.
const AVCodecDescriptor* codecOf(uint32_t fourcc, AVMediaType type)
{
    // The type is checked too, so that an audio code given for a video stream, or the reverse, is
    // refused before a stream is made for it.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(AVCodecID(CodecFourCC_2_CodecID(fourcc)));
    return descriptor && descriptor->type == type ? descriptor : nullptr;
}

bool isEventFourCC(uint32_t fourcc)
{
    return fourcc == FourCC::Keyboard || fourcc == FourCC::Marker || fourcc == FourCC::Mouse;
}

} // namespace

CFFCaptureMuxer::CFFCaptureMuxer() : CUnknown(nullptr) {}

CFFCaptureMuxer::~CFFCaptureMuxer()
{
    // Closing first gives a recording that was dropped without a Close its queued packets and its
    // trailer.
    if (m_open) {
        Close();
    }
    Abort();
    m_wakeEvent.set();
    Wait(INFINITE);
    m_sideWriter.reset();
    // Each writer gives back the reference taken in NewESStream. A caller may hold another and so
    // keep the writer alive longer than this object, which is why it is detached first.
    for (CFFESStreamWriter* writer : m_writers) {
        writer->Detach();
        writer->Release();
    }
}

// Each interface is a base class with its own address inside the object, so the pointer is cast to
// that base before it is handed out as void*. A null out pointer falls through to CUnknown.
HRESULT CFFCaptureMuxer::NonDelegatingQueryInterface(const _GUID& iid, void** out)
{
    if (out && iid == uuidof_class<ICaptureMultiplexer>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureMultiplexer*>(this), out);
    }
    if (out && iid == uuidof_class<ICaptureMuxerPlugin>::get_guid()) {
        return scombase::GetInterface(static_cast<ICaptureMuxerPlugin*>(this), out);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

HRESULT CFFCaptureMuxer::Init()
{
    return S_OK;
}

HRESULT CFFCaptureMuxer::AddStreamSetting(_StreamEncodeSetting*)
{
    return S_OK;
}

HRESULT CFFCaptureMuxer::SetOutputFormat(unsigned int outputFormat)
{
    m_outputFormat = outputFormat;
    return S_OK;
}

HRESULT CFFCaptureMuxer::SetOutputFile(wchar_t* path)
{
    // Cleared first, so that a refused path also drops the earlier one and Open then answers
    // E_FAIL.
    m_path.clear();
    if (!Scribbal::CapturePathToUtf8(path, kMaxPathCharacters, m_utf8Path)) {
        QVLogEx(L"[CFFCaptureMuxer]The output path is refused: null, or longer than %d characters or %d bytes",
                int(kMaxPathCharacters), int(Scribbal::kMaxPathBytes));
        return E_FAIL;
    }
    m_path = path;
    return S_OK;
}

HRESULT CFFCaptureMuxer::ConfigSetting()
{
    if (m_open) {
        return S_FALSE;
    }
    const FFFormatEntry* entry = GetFFOutputFormat(m_outputFormat);
    if (!entry) {
        QVLogEx(L"[CFFCaptureMuxer]No output format for 0x%08x", m_outputFormat);
        return S_FALSE;
    }
    const AVOutputFormat* format = av_guess_format(entry->shortName, nullptr, entry->mimeText);
    if (!format) {
        return S_FALSE;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        return S_FALSE;
    }
    context->oformat = format;
    // FFmpeg frees this string together with the context, so the context needs its own copy from
    // FFmpeg's allocator.
    context->url = av_strdup(m_utf8Path.c_str());
    // Freeing the old context drops the streams made in it, so m_streams is emptied with it and
    // streams have to be added after this call.
    m_context.reset(context);
    m_streams.clear();
    return S_FALSE;
}

int32_t CFFCaptureMuxer::AddAudioStream(const _StreamEncodeSetting& setting, const _EncoderExtradata* extradata)
{
    const AVCodecDescriptor* descriptor = codecOf(setting.codec, AVMEDIA_TYPE_AUDIO);
    if (!descriptor || setting.sampleRate <= 0 || setting.channels <= 0) {
        QVLogEx(L"[CFFCaptureMuxer]Audio stream of codec 0x%08x, %d Hz, %d channels cannot be written", setting.codec,
                setting.sampleRate, setting.channels);
        return -1;
    }
    const AVCodecID codecId = descriptor->id;
    AVStream* stream = avformat_new_stream(m_context.get(), nullptr);
    if (!stream) {
        return -1;
    }
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = codecId;
    parameters->bit_rate = setting.audioBitRate;
    parameters->sample_rate = setting.sampleRate;
    StreamState state;
    // Audio stamps count samples, so one second is sampleRate ticks. At 48000 Hz a 1024-sample
    // packet lasts 1024 / 48000 s, about 21.3 ms.
    state.sourceTimeBase = AVRational{1, setting.sampleRate};
    if (codecId == AV_CODEC_ID_MP3) {
        av_channel_layout_from_mask(&parameters->ch_layout, Mp3ChannelMask(setting.channels));
        parameters->format = AV_SAMPLE_FMT_S16P;
        // MPEG-1 layer 3 frames below 32 kHz are MPEG-2 ones of half the length.
        state.frameSize = setting.sampleRate >= 32000 ? 1152 : 576;
    } else {
        av_channel_layout_default(&parameters->ch_layout, setting.channels);
        parameters->format = AV_SAMPLE_FMT_S16;
        state.frameSize = 1024;
        // AAC may be added before its configuration is known; GiveExtradata then looks for it
        // before each packet until it is there.
        state.needsExtradata = codecId == AV_CODEC_ID_AAC;
    }
    parameters->frame_size = state.frameSize;
    if (extradata && extradata->kind == EXTRADATA_SINGLE) {
        setExtradata(parameters, ContainerExtradataOf(*extradata));
    }
    stream->time_base = state.sourceTimeBase;
    m_streams.resize(std::size_t(stream->index) + 1);
    m_streams[std::size_t(stream->index)] = state;
    return stream->index;
}

int32_t CFFCaptureMuxer::AddVideoStream(const _StreamEncodeSetting& setting, const _EncoderExtradata* extradata)
{
    const AVCodecDescriptor* descriptor = codecOf(setting.codec, AVMEDIA_TYPE_VIDEO);
    if (!descriptor || setting.width <= 0 || setting.height <= 0) {
        // No stream is left in the context: one the container cannot describe would fail the header
        // and so lose the whole recording.
        QVLogEx(L"[CFFCaptureMuxer]Video stream of codec 0x%08x, %dx%d cannot be written", setting.codec, setting.width,
                setting.height);
        return -1;
    }
    const AVCodecID codecId = descriptor->id;
    if (setting.codec == FourCC::UREG) {
        m_hasUreg = true;
    }
    AVStream* stream = avformat_new_stream(m_context.get(), nullptr);
    if (!stream) {
        return -1;
    }
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = codecId;
    parameters->bit_rate = setting.videoBitRate;
    parameters->width = setting.width;
    parameters->height = setting.height;
    parameters->format = AV_PIX_FMT_YUV420P;
    if (setting.codec == FourCC::MJPG || setting.codec == FourCC::FJPG) {
        parameters->codec_tag = MakeFourCC("jpeg");
    }
    StreamState state;
    state.needsExtradata = codecId == AV_CODEC_ID_H264;
    if (state.needsExtradata && extradata && extradata->kind == EXTRADATA_SPS_PPS) {
        setExtradata(parameters, ContainerExtradataOf(*extradata));
    }
    stream->time_base = kStampTimeBase;
    stream->r_frame_rate = AVRational{300, 1};
    m_streams.resize(std::size_t(stream->index) + 1);
    m_streams[std::size_t(stream->index)] = state;
    return stream->index;
}

HRESULT CFFCaptureMuxer::NewESStream(_StreamEncodeSetting* setting, _EncoderExtradata* extradata,
                                     ICaptureESStream** stream)
{
    if (!stream) {
        return E_POINTER;
    }
    *stream = nullptr;
    if (!setting || m_open || m_writers.size() >= kMaxStreams) {
        return E_FAIL;
    }
    // An id of -1 from a refused audio or video stream does not end the call: the caller still
    // gets a writer, and WriteStreamFrame drops the audio and video frames that come with that id,
    // so the other streams can be recorded.
    int32_t id = -1;
    switch (setting->encodeType) {
    case MEDIA_KIND_EVENT:
        if (!isEventFourCC(setting->codec) || m_eventStreams.size() >= kMaxStreams) {
            return E_FAIL;
        }
        id = int32_t(Cptf::kEventStreamIdBase + m_eventStreams.size());
        m_eventStreams.emplace_back(id, setting->codec);
        break;
    case MEDIA_KIND_AUDIO:
        if (!m_context) {
            return E_FAIL;
        }
        id = AddAudioStream(*setting, extradata);
        break;
    case MEDIA_KIND_VIDEO:
        if (!m_context) {
            return E_FAIL;
        }
        id = AddVideoStream(*setting, extradata);
        break;
    default:
        return E_FAIL;
    }
    auto* writer = new CFFESStreamWriter(this);
    writer->NonDelegatingAddRef();
    m_writers.push_back(writer);
    m_writerIds.push_back(id);
    m_writerTypes.push_back(extradata ? extradata->recordType : VAVStreamTypeNone);
    if (extradata) {
        writer->SetExtradata(extradata);
    }
    writer->SetStreamID(id);
    return scombase::GetInterface(static_cast<ICaptureESStream*>(writer), reinterpret_cast<void**>(stream));
}

HRESULT CFFCaptureMuxer::GetFileFormat(unsigned int* format)
{
    if (!format) {
        return E_POINTER;
    }
    *format = m_outputFormat;
    return S_OK;
}

std::vector<std::pair<std::string, std::string>> CFFCaptureMuxer::HeaderOptions() const
{
    std::vector<std::pair<std::string, std::string>> options;
    if (m_hasUreg) {
        options.emplace_back(kMovFlagsKey, kMovFlagsUreg);
    }
    return options;
}

// The pointer belongs to the context and is valid until Close or a new ConfigSetting frees it.
const AVCodecParameters* CFFCaptureMuxer::StreamParameters(int index) const
{
    if (!m_context || index < 0 || unsigned(index) >= m_context->nb_streams) {
        return nullptr;
    }
    return m_context->streams[index]->codecpar;
}

// Swaps the extension for ".exf": "/rec/a.mp4" gives "/rec/a.exf" and "a.b.mp4" gives "a.b.exf". A
// dot in a folder name lies before nameStart and does not count, so "/rec.d/a" gives
// "/rec.d/a.exf". "/rec/.mp4" gives "/rec/.mp4.exf", and "a.exf" gives "a.exf.exf". A null path or
// a result above kMaxPathCharacters gives an empty string, and Open then records without a side
// file.
std::wstring CFFCaptureMuxer::SideFilePath(const wchar_t* path)
{
    if (!path) {
        return {};
    }
    const std::wstring full = path;
    const std::size_t slash = full.rfind(L'/');
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    const std::size_t dot = full.rfind(L'.');
    std::wstring side;
    if (dot != std::wstring::npos && dot > nameStart) {
        side = full.substr(0, dot) + L".exf";
    }
    // A name whose only '.' leads it has no extension; one already ending in ".exf" must not name
    // the recording itself.
    if (side.empty() || side == full) {
        side = full + L".exf";
    }
    return side.size() > kMaxPathCharacters ? std::wstring() : side;
}

void CFFCaptureMuxer::RemoveCreatedFile()
{
    // The output is closed before its name is removed. Clearing the flag at the end keeps a second
    // call from removing a file that took the name later.
    if (m_context && m_context->pb) {
        avio_closep(&m_context->pb);
    }
    struct stat info {};
    if (m_fileCreated && stat(m_utf8Path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        std::remove(m_utf8Path.c_str());
    }
    m_fileCreated = false;
}

HRESULT CFFCaptureMuxer::Open()
{
    if (!m_context || m_open || m_path.empty()) {
        return E_FAIL;
    }
    if (!(m_context->oformat->flags & AVFMT_NOFILE)) {
        struct stat before {};
        // Asked before avio_open, which creates the file and would make the answer yes each time.
        const bool existed = stat(m_utf8Path.c_str(), &before) == 0;
        const int opened = avio_open(&m_context->pb, m_utf8Path.c_str(), AVIO_FLAG_WRITE);
        if (opened < 0) {
            QVLogEx(L"[CFFCaptureMuxer]The output file cannot be opened: %ls", errorText(opened).c_str());
            return E_FAIL;
        }
        // Only a file that did not exist before is ever removed again (never a device or a file
        // the caller had).
        m_fileCreated = !existed;
    }
    int64_t bitRate = 0;
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        bitRate += m_context->streams[i]->codecpar->bit_rate;
    }
    m_context->bit_rate = bitRate;

    AVDictionary* options = nullptr;
    for (const auto& [key, value] : HeaderOptions()) {
        av_dict_set(&options, key.c_str(), value.c_str(), 0);
    }
    const int header = avformat_write_header(m_context.get(), &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it has to be
    // freed whether the header was written or not.
    av_dict_free(&options);
    if (header < 0) {
        QVLogEx(L"[CFFCaptureMuxer]The header cannot be written: %ls", errorText(header).c_str());
        RemoveCreatedFile();
        return E_FAIL;
    }
    av_dump_format(m_context.get(), 0, m_utf8Path.c_str(), 1);

    const std::wstring sidePath = SideFilePath(m_path.c_str());
    m_sideWriter.reset();
    if (!sidePath.empty()) {
        auto sideWriter = std::make_unique<CFFCaptureExternalMuxer>();
        sideWriter->SetOutputFile(sidePath.c_str());
        for (const auto& [id, fourcc] : m_eventStreams) {
            sideWriter->AddStream(fourcc, id);
        }
        sideWriter->SetStreamTypes(m_writerIds.data(), m_writerTypes.data(), int32_t(m_writerIds.size()));
        // A side file that cannot be made does not fail the recording: it goes on, and
        // WriteStreamFrame drops the events.
        if (sideWriter->Start()) {
            m_sideWriter = std::move(sideWriter);
        }
    }
    m_writeErrors = 0;
    // Raised only after the header is written and m_sideWriter is settled, because encoder threads
    // use the stream table and the side writer as soon as they see the flag. It precedes the
    // thread start, so packets can already queue.
    m_accepting.store(true);
    if (!BaseThread::Start()) {
        m_accepting.store(false);
        QVLogEx(L"[CFFCaptureMuxer]The writer thread cannot start");
        if (m_sideWriter) {
            m_sideWriter->Stop();
            m_sideWriter->RemoveFile();
        }
        RemoveCreatedFile();
        return E_FAIL;
    }
    m_open = true;
    return S_OK;
}

void CFFCaptureMuxer::Queue(PacketPtr packet)
{
    {
        CSingleLock lock(&m_queueMutex);
        m_queue.push_back(std::move(packet));
    }
    m_wakeEvent.set();
}

// A frame that is null, empty, outside a recording or of an unknown stream is dropped, and the
// answer is S_OK all the same.
HRESULT CFFCaptureMuxer::WriteStreamFrame(MEDIA_FRAME* frame, int32_t id, int* sizes)
{
    if (!frame) {
        return S_OK;
    }
    if (frame->mediaType == MEDIA_KIND_EVENT) {
        // Without a side file the event is dropped: nothing else would ever take it out of a queue.
        if (m_accepting.load() && m_sideWriter) {
            m_sideWriter->WriteFrame(frame, id);
        }
        return S_OK;
    }
    if (!m_accepting.load() || id < 0 || std::size_t(id) >= m_streams.size()) {
        return S_OK;
    }
    if (frame->mediaType == MEDIA_KIND_VIDEO) {
        if (!frame->encoded.data || frame->encoded.size <= 0) {
            return S_OK;
        }
        // The bytes are copied because the packet is written later by another thread, when the
        // caller may have reused its buffer.
        PacketPtr packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), frame->encoded.size) < 0) {
            return S_OK;
        }
        std::memcpy(packet->data, frame->encoded.data, std::size_t(frame->encoded.size));
        if (frame->encoded.keyFrame) {
            packet->flags |= AV_PKT_FLAG_KEY;
        }
        packet->stream_index = id;
        packet->pts = frame->pts;
        packet->dts = frame->dts;
        packet->duration = frame->duration;
        packet->time_base = kStampTimeBase;
        Queue(std::move(packet));
        return S_OK;
    }
    if (frame->mediaType != MEDIA_KIND_AUDIO || !frame->audio.data || frame->audio.size <= 0) {
        return S_OK;
    }
    // One packet, or as many as the size list's first entry says, back to back; a list that
    // claims more bytes than the frame holds ends where the data does.
    std::vector<int> packetSizes;
    // With sizes {3, 200, 0, 180} and a 380-byte frame, packets start at bytes 0 and 200; the zero
    // entry makes no packet and takes no time. With a 300-byte frame the last one would end at
    // 380, so it is left out and the loop stops.
    if (sizes) {
        for (int i = 1; i <= sizes[0] && i <= 4096; ++i) {
            packetSizes.push_back(sizes[i]);
        }
    } else {
        packetSizes.push_back(frame->audio.size);
    }
    StreamState& state = m_streams[std::size_t(id)];
    int64_t offset = 0;
    for (const int size : packetSizes) {
        if (size < 0 || offset + size > frame->audio.size) {
            break;
        }
        if (size == 0) {
            continue;
        }
        PacketPtr packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), size) < 0) {
            break;
        }
        std::memcpy(packet->data, frame->audio.data + offset, std::size_t(size));
        offset += size;
        if (frame->audio.keyFrame) {
            packet->flags |= AV_PKT_FLAG_KEY;
        }
        packet->stream_index = id;
        packet->time_base = state.sourceTimeBase;
        packet->duration = state.frameSize;
        {
            CSingleLock lock(&m_queueMutex);
            // Audio stamps come from a running sample count, not from the frame. Each packet
            // advances it by one frame length: with 1024 the stamps run 0, 1024, 2048.
            packet->pts = state.samples;
            packet->dts = state.samples;
            state.samples += state.frameSize;
        }
        Queue(std::move(packet));
    }
    return S_OK;
}

// Runs before each packet but returns at once when the stream has its configuration or needs none.
// A writer with nothing to give yet leaves the parameters empty, so the next packet looks again.
void CFFCaptureMuxer::GiveExtradata(int streamIndex)
{
    AVCodecParameters* parameters = m_context->streams[streamIndex]->codecpar;
    if (parameters->extradata_size > 0 || !m_streams[std::size_t(streamIndex)].needsExtradata) {
        return;
    }
    for (std::size_t i = 0; i < m_writerIds.size() && i < m_writers.size(); ++i) {
        if (m_writerIds[i] != streamIndex) {
            continue;
        }
        const std::vector<uint8_t> data = m_writers[i]->ContainerExtradata();
        if (setExtradata(parameters, data)) {
            QVLogEx(L"[CFFCaptureMuxer]Writting h264 extradata:%d record type:%d streamindex:%d", int(data.size()),
                    m_writers[i]->RecordType(), int(i));
        }
        return;
    }
}

void CFFCaptureMuxer::WriteQueued()
{
    for (;;) {
        PacketPtr packet;
        {
            // The lock covers only the removal, so encoder threads do not wait while FFmpeg writes
            // to the disk.
            CSingleLock lock(&m_queueMutex);
            if (m_queue.empty()) {
                return;
            }
            packet = std::move(m_queue.front());
            m_queue.pop_front();
        }
        AVStream* stream = m_context->streams[packet->stream_index];
        // A configuration that came after the header goes in before the stream's first packet.
        GiveExtradata(packet->stream_index);
        // The container may have changed the time base while writing the header.
        av_packet_rescale_ts(packet.get(), packet->time_base, stream->time_base);
        // The rescale changes the stamps but not this field, so it is set by hand. A stamp of
        // 5000000 at 1/10000000 is half a second and becomes 45000 at 1/90000.
        packet->time_base = stream->time_base;
        // av_write_frame writes in queue order without interleaving and leaves the packet with its
        // caller, so PacketPtr frees it. Only the first error is logged here; the others are
        // counted for Close.
        const int written = av_write_frame(m_context.get(), packet.get());
        if (written < 0 && m_writeErrors++ == 0) {
            QVLogEx(L"[CFFCaptureMuxer]A packet of stream %d cannot be written: %ls", packet->stream_index,
                    errorText(written).c_str());
        }
    }
}

int CFFCaptureMuxer::svc()
{
    while (StopEvent()->Wait(0) != S_OK) {
        WriteQueued();
        m_wakeEvent.wait(kIdleWaitMs);
    }
    // The end of the recording is kept: every packet queued before the stop is written.
    WriteQueued();
    return 0;
}

HRESULT CFFCaptureMuxer::Close()
{
    // Without an open recording this only discards the prepared context and its streams.
    if (!m_open) {
        m_context.reset();
        return S_OK;
    }
    // New frames are refused first, then the thread is stopped. A frame that passed the check just
    // before may have been queued as the thread ended; the drain after Wait picks it up, now that
    // the thread no longer uses the context.
    m_accepting.store(false);
    Abort();
    m_wakeEvent.set();
    Wait(INFINITE);
    WriteQueued();
    m_open = false;

    bool failed = false;
    bool sideComplete = false;
    if (m_sideWriter) {
        // The side file has to be complete before it is appended below. If it is not, Close
        // reports failure but still finishes the media file.
        sideComplete = m_sideWriter->Stop() == S_OK;
        if (!sideComplete) {
            // An incomplete block could only mislead a reader.
            m_sideWriter->RemoveFile();
            failed = true;
        }
    }
    // Lost packets are only logged; they do not change the result.
    if (m_writeErrors > 0) {
        QVLogEx(L"[CFFCaptureMuxer]%d packets could not be written", m_writeErrors);
    }
    const int trailer = av_write_trailer(m_context.get());
    if (trailer < 0) {
        QVLogEx(L"[CFFCaptureMuxer]The trailer cannot be written: %ls", errorText(trailer).c_str());
        failed = true;
    }
    // Appended after the trailer, when the container's own bytes are written, and before the
    // output is closed.
    if (sideComplete && m_context->pb) {
        if (AppendSideFile(m_context->pb, m_sideWriter->File()) == AppendResult::Failed) {
            failed = true;
        }
    }
    m_eventStreams.clear();
    m_writerIds.clear();
    m_writerTypes.clear();
    if (m_context->pb && !(m_context->oformat->flags & AVFMT_NOFILE)) {
        // Closing flushes what is still buffered, so a full disk may show up only here.
        const int closed = avio_closep(&m_context->pb);
        if (closed < 0) {
            QVLogEx(L"[CFFCaptureMuxer]Closing the output failed: %ls", errorText(closed).c_str());
            failed = true;
        }
    }
    m_fileCreated = false;
    m_context.reset();
    m_streams.clear();
    return failed ? E_FAIL : S_OK;
}
