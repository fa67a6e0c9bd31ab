#pragma once

#include "ComSupport/BaseThread.h"
#include "ComSupport/CCritical.h"
#include "ComSupport/CHandle.h"
#include "ComSupport/CUnknown.h"
#include "ComSupport/ICaptureMultiplexer.h"
#include "ComSupport/ICaptureMuxerPlugin.h"
#include "ComSupport/posix_event.h"
#include "braidel/CFFCaptureExternalMuxer.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

class CFFESStreamWriter;

// The recording's multiplexer: one FFmpeg output ("mov" or "mp3") with one stream per encode
// filter, each fed through a CFFESStreamWriter. Video and audio packets are copied into a queue and
// written by the writer thread; event packets ('keyb', 'mice', 'mark') go to the side-file writer,
// whose 'CPTF' block is appended to the finished file in a 'skip' box.
//
// Streams are described through their codec parameters (nothing is encoded here). Video stamps
// arrive in 100-ns units and are rescaled to the stream's time base when written; audio packets
// are stamped from the running sample count of their stream.
//
// Lifecycle: SetOutputFormat, SetOutputFile, ConfigSetting (output context) -> NewESStream for each
// stream -> Open (file, header, side file, writer thread) -> Close (every queued packet and event
// written, trailer, appendix, file closed).
//
// Threads: everything but WriteFrame belongs to one controlling thread. Writers call
// WriteStreamFrame from the filters' threads; only the writer thread touches the FFmpeg context
// between Open and Close.
class CFFCaptureMuxer : public scombase::CUnknown,
                        public BaseThread,
                        public ICaptureMultiplexer,
                        public ICaptureMuxerPlugin {
public:
    DECLARE_IUNKNOWN

    static constexpr std::size_t kMaxPathCharacters = 511;
    // Streams of all kinds, and event streams among them.
    static constexpr std::size_t kMaxStreams = 256;

    CFFCaptureMuxer();

    // ICaptureMultiplexer, then ICaptureMuxerPlugin, then IUnknown.
    HRESULT NonDelegatingQueryInterface(const _GUID& iid, void** out) override;

    // ICaptureMuxerPlugin
    HRESULT Init() override;
    // Ignored: 0.
    HRESULT AddStreamSetting(_StreamEncodeSetting* setting) override;
    HRESULT SetOutputFormat(unsigned int outputFormat) override;
    // 0; 0x80000008 (and no path) for a null path, one beyond 511 characters or 2047 UTF-8 bytes.
    HRESULT SetOutputFile(wchar_t* path) override;
    // Makes the output context for the format: 1 whether or not one could be made.
    HRESULT ConfigSetting() override;

    // ICaptureMultiplexer
    // Before Open only. Event streams ('keyb', 'mark', 'mice') get ids 256, 257, ...; audio and
    // video streams their container index, or -1 when the codec cannot be described. 0x80000008 for
    // another type or event FourCC, without an output context (audio, video), after Open, or for a
    // 257th stream.
    HRESULT NewESStream(_StreamEncodeSetting* setting, _EncoderExtradata* extradata,
                        ICaptureESStream** stream) override;
    HRESULT GetFileFormat(unsigned int* format) override;
    // Creates the file and writes the header (a file made here is removed again when the header
    // fails), then starts the side-file writer and the writer thread: 0 or 0x80000008.
    HRESULT Open() override;
    // 0, or 0x80000008 when the trailer, the appendix or closing the file failed.
    HRESULT Close() override;

    // A frame of stream `id` (see CFFESStreamWriter). Copies what it keeps; always 0.
    HRESULT WriteStreamFrame(MEDIA_FRAME* frame, int32_t id, int* sizes);

    int svc() override;

    // The options the header is written with: "movflags" "512" when a 'UREG' stream was added.
    std::vector<std::pair<std::string, std::string>> HeaderOptions() const;
    // The parameters of container stream `index`, or null.
    const AVCodecParameters* StreamParameters(int index) const;
    // The side file of an output path: the path cut at the last '.' of its file name, then ".exf"
    // (".exf" appended to a file name without '.', or with only a leading one, and to a path that
    // would otherwise name itself); empty when the result passes 511 characters.
    static std::wstring SideFilePath(const wchar_t* path);

protected:
    ~CFFCaptureMuxer() override;

private:
    struct StreamState {
        AVRational sourceTimeBase{1, 10000000}; // of the stamps handed in
        int frameSize = 0;                      // audio: samples a packet
        int64_t samples = 0;                    // audio: samples queued so far
        bool needsExtradata = false;            // H.264 or AAC: configuration carried in the container
    };
    struct PacketRelease {
        void operator()(AVPacket* packet) const { av_packet_free(&packet); }
    };
    using PacketPtr = std::unique_ptr<AVPacket, PacketRelease>;

    int32_t AddAudioStream(const _StreamEncodeSetting& setting, const _EncoderExtradata* extradata);
    int32_t AddVideoStream(const _StreamEncodeSetting& setting, const _EncoderExtradata* extradata);
    void Queue(PacketPtr packet);
    void WriteQueued();
    void GiveExtradata(int streamIndex);
    void RemoveCreatedFile();

    std::vector<CFFESStreamWriter*> m_writers; // one reference each
    std::vector<int32_t> m_writerIds;
    std::vector<VAVScreenRecordingStreamType> m_writerTypes;
    std::vector<std::pair<int32_t, uint32_t>> m_eventStreams; // id, FourCC
    std::vector<StreamState> m_streams;                       // by container index
    CHandle<AVFormatContext, avformat_free_context> m_context;
    CCritical m_queueMutex;
    std::deque<PacketPtr> m_queue;
    uint32_t m_outputFormat = 0;
    std::wstring m_path;
    std::string m_utf8Path;
    posix_event m_wakeEvent{0, 0};
    std::unique_ptr<CFFCaptureExternalMuxer> m_sideWriter;
    bool m_hasUreg = false;
    bool m_open = false;
    bool m_fileCreated = false;
    std::atomic<bool> m_accepting{false};
    int m_writeErrors = 0;
};
