/*
 * Opens a media file with libavformat, optionally notes the parameters of its streams, and copies
 * out its packets until reading stops. The results own their bytes, so they stay valid after the
 * context is closed.
 */
#include "MediaReadBack.h"

extern "C" {
#include <libavformat/avformat.h>
}

std::vector<ReadPacket> readMediaPackets(const std::string& path, bool* opened, std::vector<ReadStream>* streams)
{
    std::vector<ReadPacket> packets;
    AVFormatContext* context = nullptr;
    *opened = avformat_open_input(&context, path.c_str(), nullptr, nullptr) == 0;
    if (!*opened) {
        return packets;
    }
    if (streams) {
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVCodecParameters* parameters = context->streams[i]->codecpar;
            streams->push_back(
                {int(parameters->codec_id), int(parameters->codec_type), parameters->width, parameters->height});
        }
    }
    AVPacket* packet = av_packet_alloc();
    // The end of the file and a read error both end the loop, so a damaged file shows up as too
    // few packets.
    while (av_read_frame(context, packet) >= 0) {
        ReadPacket read;
        read.stream = packet->stream_index;
        read.data.assign(packet->data, packet->data + packet->size);
        // A packet without a stamp gets -1; others are scaled by their stream's time base.
        read.ptsSeconds = packet->pts == AV_NOPTS_VALUE
                              ? -1
                              : double(packet->pts) * av_q2d(context->streams[packet->stream_index]->time_base);
        packets.push_back(std::move(read));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return packets;
}
