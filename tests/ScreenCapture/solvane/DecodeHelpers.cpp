/*
 * Turns encoded test data back into pixels and makes JPEG input from raw ones. H.264 packets pass
 * through libavcodec's send and receive loop and leave as tightly packed luma planes; JPEG goes
 * through TurboJPEG to and from BGRX. Each call builds its own codec state, and the owning handles
 * release it on every return path. Failure shows in the result: a short or empty vector, or a
 * picture whose `valid` stays false.
 */
#include "DecodeHelpers.h"

#include "ComSupport/CHandle.h"

#include <cstring>
#include <numeric>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <turbojpeg.h>

namespace {

using CodecContext = CHandle<AVCodecContext, avcodec_free_context>;
using Frame = CHandle<AVFrame, av_frame_free>;
using Packet = CHandle<AVPacket, av_packet_free>;

// The tjInit functions return null on failure, hence the test before destroying.
struct TurboJpegHandle {
    explicit TurboJpegHandle(tjhandle h) : handle(h) {}
    ~TurboJpegHandle()
    {
        if (handle) {
            tjDestroy(handle);
        }
    }
    tjhandle handle;
};

} // namespace

double DecodedPicture::meanLuma() const
{
    if (luma.empty()) {
        return 0;
    }
    return double(std::accumulate(luma.begin(), luma.end(), uint64_t(0))) / double(luma.size());
}

std::vector<DecodedPicture> decodeH264(const std::vector<RecordedPacket>& packets,
                                       const std::vector<uint8_t>& extradata)
{
    std::vector<DecodedPicture> pictures;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    CodecContext context(avcodec_alloc_context3(codec));
    if (!extradata.empty()) {
        // libavcodec wants zeroed padding behind the extradata, and memory from its own allocator
        // because the context frees it. It has to be in place before avcodec_open2.
        context->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(context->extradata, extradata.data(), extradata.size());
        context->extradata_size = int(extradata.size());
    }
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        return pictures;
    }
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    // One packet may yield no picture or several, since frames can be reordered, so this takes
    // pictures until the decoder has none ready.
    const auto receive = [&] {
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            DecodedPicture picture;
            picture.width = frame->width;
            picture.height = frame->height;
            picture.pts = frame->pts;
            picture.luma.resize(std::size_t(frame->width) * frame->height);
            // Rows are copied singly because linesize can exceed the width: at width 100 and
            // linesize 128, one block copy would carry 28 padding bytes into each row.
            for (int y = 0; y < frame->height; ++y) {
                std::memcpy(picture.luma.data() + std::size_t(y) * frame->width,
                            frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], std::size_t(frame->width));
            }
            pictures.push_back(std::move(picture));
            av_frame_unref(frame.get());
        }
    };
    for (const RecordedPacket& recorded : packets) {
        // av_new_packet adds the padding the decoder may read past the payload, which the recorded
        // vector lacks.
        if (av_new_packet(packet.get(), int(recorded.data.size())) < 0) {
            break;
        }
        std::memcpy(packet->data, recorded.data.data(), recorded.data.size());
        packet->pts = recorded.pts;
        packet->dts = recorded.dts;
        // A packet the decoder refuses is skipped, so its picture is simply absent from the
        // result.
        if (avcodec_send_packet(context.get(), packet.get()) == 0) {
            receive();
        }
        av_packet_unref(packet.get());
    }
    // A null packet starts draining; without it, pictures still held back for reordering would be
    // lost.
    avcodec_send_packet(context.get(), nullptr);
    receive();
    return pictures;
}

// Bytes lie in the order B, G, R, X. At width 4, pixel (2, 1) starts at (4 + 2) * 4 = 24. The
// coordinates must lie inside the picture.
uint32_t JpegPicture::pixel(int x, int y) const
{
    const uint8_t* p = bgrx.data() + (std::size_t(y) * width + x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

JpegPicture decodeJpeg(const std::vector<uint8_t>& data)
{
    JpegPicture picture;
    TurboJpegHandle decoder(tjInitDecompress());
    int subsampling = 0;
    int colourspace = 0;
    if (!decoder.handle || data.empty() ||
        tjDecompressHeader3(decoder.handle, data.data(), data.size(), &picture.width, &picture.height, &subsampling,
                            &colourspace) != 0) {
        return picture;
    }
    picture.bgrx.resize(std::size_t(picture.width) * picture.height * 4);
    // The dimensions are already set at this point, so a picture whose data fails to decode has a
    // size but `valid` false.
    picture.valid = tjDecompress2(decoder.handle, data.data(), data.size(), picture.bgrx.data(), picture.width,
                                  picture.width * 4, picture.height, TJPF_BGRX, 0) == 0;
    return picture;
}

std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& bgrx, int width, int height)
{
    TurboJpegHandle encoder(tjInitCompress());
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    // With `jpeg` null and `size` 0, TurboJPEG allocates the output itself, so tjFree has to
    // release it. 4:2:0 subsampling shares colour among neighbouring pixels, so sharp colour edges
    // do not survive exactly.
    if (tjCompress2(encoder.handle, bgrx.data(), width, width * 4, height, TJPF_BGRX, &jpeg, &size, TJSAMP_420, 90,
                    0) == 0) {
        out.assign(jpeg, jpeg + size);
    }
    tjFree(jpeg);
    return out;
}
