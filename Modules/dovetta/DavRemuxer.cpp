#include "DavRemuxer.h"

#include "DavPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

namespace dovetta {

namespace {

constexpr uint32_t kNoError = 0;
constexpr int64_t kDirectProbeSize = 0xA00000;
constexpr int64_t kNoPercentYet = 1000;
// What the raw H.264 reader itself assumes when a stream states no rate.
constexpr AVRational kFallbackFrameRate{25, 1};

bool isPositive(AVRational rate)
{
    return rate.num > 0 && rate.den > 0;
}

void logFailure(const char* what, int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    av_log(nullptr, AV_LOG_ERROR, "[DavRemuxer] %s: %s\n", what, text);
}

} // namespace

void DavRemuxer::OutputDeleter::operator()(AVFormatContext* context) const
{
    if (!context) {
        return;
    }
    if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) {
        avio_closep(&context->pb);
    }
    avformat_free_context(context);
}

DavRemuxer::DavRemuxer(DavConvertCallback callback, void* user) : m_callback(callback), m_user(user) {}

DavRemuxer::~DavRemuxer()
{
    release();
}

int DavRemuxer::convert(const wchar_t* srcPath, const wchar_t* dstPath, int fpsNum, int fpsDen)
{
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!encoder) {
        av_log(nullptr, AV_LOG_ERROR, "[DavRemuxer] no H.264 encoder is available to describe the output\n");
        return 0;
    }
    m_codec.reset(avcodec_alloc_context3(encoder));
    if (!m_codec) {
        return 0;
    }

    // A path too long for the work buffer counts as a file that cannot be opened.
    const bool sourcePathFits = DavPathToUtf8(srcPath, m_sourcePath);
    const bool destPathFits = DavPathToUtf8(dstPath, m_destPath);
    struct stat source {};
    const bool sourceExists = sourcePathFits && ::stat(m_sourcePath.c_str(), &source) == 0;
    m_record.size = sourceExists ? source.st_size : 0;
    if (sourcePathFits) {
        m_source.reset(std::fopen(m_sourcePath.c_str(), "rb"));
    }
    // Opened even when the source is missing: the destination is created or emptied either way,
    // but never when it is the source itself, which emptying would destroy.
    struct stat dest {};
    const bool destIsSource = sourceExists && ::stat(m_destPath.c_str(), &dest) == 0 && dest.st_dev == source.st_dev &&
                              dest.st_ino == source.st_ino;
    if (destPathFits && !destIsSource) {
        m_dest.reset(std::fopen(m_destPath.c_str(), "wb"));
    }
    if (!m_source) {
        report(DAV_EVT_ERROR, DAV_ERR_OPEN_SOURCE);
    }
    if (!m_dest) {
        report(DAV_EVT_ERROR, DAV_ERR_OPEN_DEST);
    }
    if (!m_source || !m_dest) {
        release();
        return 0;
    }

    if (const uint32_t error = openSource()) {
        return fail(error);
    }
    if (const uint32_t error = describeOutput()) {
        return fail(error);
    }
    const AVRational frameDuration = fpsNum > 0 && fpsDen > 0 ? AVRational{fpsDen, fpsNum} : av_inv_q(inputFrameRate());
    if (const uint32_t error = openOutput(frameDuration)) {
        return fail(error);
    }

    report(DAV_EVT_START, 0);
    if (const uint32_t error = remux(frameDuration)) {
        return fail(error);
    }
    report(DAV_EVT_PROGRESS, 100);
    release();
    report(DAV_EVT_DONE, 0);
    return 1;
}

bool DavRemuxer::openInput(const AVInputFormat* format, int64_t probeSize)
{
    m_input.reset();
    m_inputIo = makeReadContext(m_record);
    AVFormatContext* context = m_inputIo ? avformat_alloc_context() : nullptr;
    if (!context) {
        return false;
    }
    context->pb = m_inputIo.get();
    if (probeSize > 0) {
        // Detection over custom I/O reads only format_probesize bytes: without it the direct
        // open would look at 1 MiB, not the whole probe.
        context->probesize = probeSize;
        context->format_probesize = static_cast<int>(probeSize);
    }
    // On failure FFmpeg frees the context but leaves our read context alone.
    const int result = avformat_open_input(&context, m_sourcePath.c_str(), format, nullptr);
    if (result < 0) {
        return false;
    }
    m_input.reset(context);
    return true;
}

uint32_t DavRemuxer::openSource()
{
    m_record.file = m_source.get();
    m_record.startOffset = 0;
    bool opened = openInput(nullptr, kDirectProbeSize);
    if (opened && std::strcmp(m_input->iformat->name, "h264") != 0) {
        // FFmpeg recognises recorder files as their own container (or guesses another format);
        // only the raw H.264 reader yields the stream copied here, so search for the first SPS.
        av_log(nullptr, AV_LOG_INFO, "[DavRemuxer] source opens as \"%s\"; searching for its first SPS\n",
               m_input->iformat->name);
        opened = false;
    }
    if (!opened) {
        m_input.reset();
        m_inputIo.reset();
        if (fseeko(m_source.get(), 0, SEEK_SET) != 0) {
            return DAV_ERR_INPUT;
        }
        const int64_t offset = FindSPSPPSStart(m_source.get());
        if (offset < 0) {
            av_log(nullptr, AV_LOG_ERROR, "[DavRemuxer] no SPS followed by a PPS and a slice in the first 2 MiB\n");
            return DAV_ERR_INPUT;
        }
        if (fseeko(m_source.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
            return DAV_ERR_INPUT;
        }
        m_record.startOffset = offset;
        if (!openInput(av_find_input_format("h264"), 0)) {
            return DAV_ERR_INPUT;
        }
    }

    if (std::strcmp(m_input->iformat->name, "h264") != 0) {
        return DAV_ERR_INPUT;
    }
    const int result = avformat_find_stream_info(m_input.get(), nullptr);
    if (result < 0) {
        logFailure("no stream information in the source", result);
        return DAV_ERR_INPUT;
    }
    if (m_input->nb_streams != 1 || m_input->streams[0]->codecpar->codec_id != AV_CODEC_ID_H264) {
        return DAV_ERR_INPUT;
    }
    return kNoError;
}

uint32_t DavRemuxer::describeOutput()
{
    const AVCodecParameters* input = m_input->streams[0]->codecpar;
    AVCodecContext* codec = m_codec.get();
    codec->width = input->width;
    codec->height = input->height;
    codec->profile = input->profile;
    codec->level = input->level;
    codec->framerate = inputFrameRate();
    codec->time_base = av_inv_q(codec->framerate);
    codec->bit_rate = input->bit_rate;
    codec->pix_fmt = static_cast<AVPixelFormat>(input->format);
    // The context only describes the copied stream and never encodes: no reordering delay (packets
    // are stamped in decode order) and no worker threads.
    codec->max_b_frames = 0;
    codec->thread_count = 1;
    // Its opening banner is no news to the caller: one level quieter (errors still show).
    codec->log_level_offset = AV_LOG_VERBOSE - AV_LOG_INFO;
    int result = avcodec_open2(codec, codec->codec, nullptr);
    if (result < 0) {
        logFailure("the H.264 codec context describing the output cannot be opened", result);
        return DAV_ERR_CODEC_OPEN;
    }

    m_packet.reset(av_packet_alloc());
    if (!m_packet || (result = av_read_frame(m_input.get(), m_packet.get())) < 0) {
        logFailure("no first packet in the source", m_packet ? result : AVERROR(ENOMEM));
        return DAV_ERR_INPUT;
    }

    // Three-byte start codes grow each copied unit, so size the buffer for the worst case.
    av_freep(&codec->extradata);
    codec->extradata_size = 0;
    const std::size_t capacity = 2 * static_cast<std::size_t>(m_packet->size) + 16;
    codec->extradata = static_cast<uint8_t*>(av_mallocz(capacity + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!codec->extradata) {
        return DAV_ERR_CODEC_OPEN;
    }
    ParseExtraData(m_packet->data, m_packet->size, codec->extradata, codec->extradata_size);
    return kNoError;
}

uint32_t DavRemuxer::openOutput(AVRational frameDuration)
{
    AVFormatContext* output = nullptr;
    int result = avformat_alloc_output_context2(&output, nullptr, "mp4", nullptr);
    if (result < 0 || !output) {
        logFailure("no mp4 output context", result);
        return DAV_ERR_OUTPUT_CONTEXT;
    }
    m_output.reset(output);
    // Always the file protocol (which strips its prefix): a bare name like "ch01:0517.mp4" or
    // "pipe:1" would otherwise be taken as a URL.
    const std::string destUrl = "file:" + m_destPath;
    result = avio_open(&output->pb, destUrl.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        logFailure("the destination cannot be opened for writing", result);
        return DAV_ERR_OPEN_DEST;
    }

    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, m_codec.get()) < 0) {
        return DAV_ERR_OUTPUT_CONTEXT;
    }
    const AVStream* input = m_input->streams[0];
    stream->r_frame_rate = input->r_frame_rate;
    stream->avg_frame_rate = input->r_frame_rate;
    stream->codecpar->bit_rate = m_codec->bit_rate;
    // A hint only: the muxer picks a time base whose denominator is a multiple of this one's, so
    // every stamp i x frameDuration is exact; the chosen one is read back after the header.
    stream->time_base = frameDuration;

    result = avformat_write_header(output, nullptr);
    if (result < 0) {
        logFailure("the MP4 header cannot be written", result);
        return DAV_ERR_WRITE_HEADER;
    }
    m_outStream = stream;
    return kNoError;
}

uint32_t DavRemuxer::remux(AVRational frameDuration)
{
    AVPacket* packet = m_packet.get();
    const AVRational timeBase = m_outStream->time_base;
    int64_t lastPercent = kNoPercentYet;
    for (int64_t index = 0;; ++index) {
        packet->pts = av_rescale_q(index, frameDuration, timeBase);
        packet->dts = packet->pts;
        // The reader's duration is in the input's time base; one frame in the output's replaces it.
        packet->duration = av_rescale_q(1, frameDuration, timeBase);
        packet->stream_index = m_outStream->index;
        // Counted from the start offset, since the reader sees the file from there.
        const int64_t position = packet->pos;
        // A failed write leaves an error on the output that the trailer reports.
        av_write_frame(m_output.get(), packet);
        if (m_callback && m_record.size > 0 && position >= 0) {
            // The size is taken once; a source still being written would otherwise pass 100.
            const int64_t percent = std::min<int64_t>(position * 100 / m_record.size, 100);
            if (percent != lastPercent) {
                report(DAV_EVT_PROGRESS, static_cast<uint32_t>(percent));
                lastPercent = percent;
            }
        }
        av_packet_unref(packet);
        if (av_read_frame(m_input.get(), packet) < 0) {
            break;
        }
    }

    const int result = av_write_trailer(m_output.get());
    if (result < 0) {
        logFailure("the MP4 file cannot be finished", result);
        return DAV_ERR_WRITE_HEADER;
    }
    return kNoError;
}

AVRational DavRemuxer::inputFrameRate() const
{
    const AVStream* input = m_input->streams[0];
    if (isPositive(input->r_frame_rate)) {
        return input->r_frame_rate;
    }
    if (isPositive(input->avg_frame_rate)) {
        return input->avg_frame_rate;
    }
    return kFallbackFrameRate;
}

void DavRemuxer::report(uint32_t code, uint32_t value) const
{
    if (m_callback) {
        m_callback(code, value, 0, m_user);
    }
}

int DavRemuxer::fail(uint32_t error)
{
    release();
    report(DAV_EVT_ERROR, error);
    return 0;
}

void DavRemuxer::release()
{
    m_source.reset();
    m_dest.reset();
    // The input goes before its read context: closing a demuxer may still touch its I/O.
    m_input.reset();
    m_inputIo.reset();
    m_packet.reset();
    m_outStream = nullptr;
    m_output.reset();
    m_codec.reset();
}

} // namespace dovetta
