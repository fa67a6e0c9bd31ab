#pragma once

#include "CHandle.h"
#include "dovetta/dovetta.h"
#include "ff_io_record.h"

#include <cstdio>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace dovetta {

// One conversion of ConvertDavToMP4: owns every handle it opens and releases them all before it
// reports its outcome. Used once, on the caller's thread; the callback is not owned.
class DavRemuxer {
public:
    DavRemuxer(DavConvertCallback callback, void* user);
    ~DavRemuxer();

    DavRemuxer(const DavRemuxer&) = delete;
    DavRemuxer& operator=(const DavRemuxer&) = delete;

    int convert(const wchar_t* srcPath, const wchar_t* dstPath, int fpsNum, int fpsDen);

private:
    struct OutputDeleter {
        void operator()(AVFormatContext* context) const;
    };

    bool openInput(const AVInputFormat* format, int64_t probeSize);
    // Each answers 0 or the DAV_ERR_ value of its failure.
    uint32_t openSource();                         // the single H.264 stream, directly or from its first SPS
    uint32_t describeOutput();                     // codec context, first packet, extradata
    uint32_t openOutput(AVRational frameDuration); // MP4 context, file, stream, header
    uint32_t remux(AVRational frameDuration);      // every packet, then the trailer
    AVRational inputFrameRate() const;
    void report(uint32_t code, uint32_t value) const;
    int fail(uint32_t error);
    void release();

    DavConvertCallback m_callback;
    void* m_user;

    std::string m_sourcePath;
    std::string m_destPath;
    CHandle<AVCodecContext, avcodec_free_context> m_codec;
    FileHandle m_source;
    FileHandle m_dest;
    ff_io_record m_record;
    ReadContext m_inputIo;
    CHandle<AVFormatContext, avformat_close_input> m_input;
    CHandle<AVPacket, av_packet_free> m_packet;
    std::unique_ptr<AVFormatContext, OutputDeleter> m_output;
    AVStream* m_outStream = nullptr;
};

} // namespace dovetta
