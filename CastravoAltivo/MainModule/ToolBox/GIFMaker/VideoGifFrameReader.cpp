/*
 * Opens a clip, decodes its video stream and hands upright, width-limited pictures to a callback
 * at evenly spaced times. The size helpers run in a fixed order: pixel aspect first, then
 * rotation, then the width limit. Reading makes one seek and one forward pass, in which a counter
 * of targets advances as decoded frames reach them. Source, decoder and scaler are locals of each
 * call, so calls share no state.
 */
#include "MainModule/ToolBox/GIFMaker/VideoGifFrameReader.h"

#include "Lumivar/LumivarPictureScaler.h"
#include "Questrel/TranscodeDecoder.h"
#include "Questrel/TranscodeSource.h"

#include <QTransform>

#include <cmath>

using namespace QuestrelFF;

namespace {

// Timestamps a hair before a target still count as at it (time bases round).
constexpr double kTimeSlack = 1e-4;

// Stretches the width for pixels that are not square: 720x576 with an aspect of 16:15 becomes
// 768x576. The stream's own aspect wins over the codec's when it is set.
QSize displaySize(const AVStream* stream)
{
    const AVCodecParameters* par = stream->codecpar;
    QSize size(par->width, par->height);
    const AVRational sar = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio : par->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) {
        size.setWidth(std::max(2, int(std::lround(par->width * av_q2d(sar)))));
    }
    return size;
}

TranscodeSource::Request requestFor(const QString& path)
{
    TranscodeSource::Request request;
    request.path = path;
    return request;
}

QSize upright(const QSize& size, int rotation)
{
    return rotation == 90 || rotation == 270 ? size.transposed() : size;
}

} // namespace

std::optional<VideoGifFrameReader::ClipInfo> VideoGifFrameReader::probe(const QString& path)
{
    TranscodeSource source;
    InterruptState interrupt;
    // The clock counts microseconds, so the probe has 20 seconds before its deadline.
    interrupt.deadlineUs = av_gettime_relative() + 20 * 1000 * 1000;
    QString error;
    if (!source.open(requestFor(path), &interrupt, &error) || source.videoIndex() < 0) {
        return std::nullopt;
    }
    const AVStream* stream = source.stream(source.videoIndex());
    const QSize size = upright(displaySize(stream), clockwiseRotation(stream));
    if (size.isEmpty() || source.length() <= 0) {
        return std::nullopt;
    }
    return ClipInfo{source.length(), size};
}

QSize VideoGifFrameReader::frameSize(const QSize& uprightSize, int maxWidth)
{
    if (uprightSize.width() <= maxWidth) {
        return uprightSize;
    }
    const double ratio = double(uprightSize.height()) / uprightSize.width();
    // 1920x1080 at a limit of 500 gives 500x281. The lower bound of 1 keeps a very flat clip from
    // ending with no height.
    return QSize(maxWidth, std::max(1, int(std::lround(ratio * maxWidth))));
}

int VideoGifFrameReader::read(const QString& path, double start, double duration, double step,
                              const std::function<bool(int index, const QImage& picture)>& take)
{
    TranscodeSource source;
    InterruptState interrupt;
    QString error;
    if (!source.open(requestFor(path), &interrupt, &error) || source.videoIndex() < 0) {
        return -1;
    }
    const AVStream* stream = source.stream(source.videoIndex());
    TranscodeDecoder decoder;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec || !decoder.open(codec, stream, source.startTime(), &error)) {
        return -1;
    }
    const int rotation = clockwiseRotation(stream);
    const QSize target = frameSize(upright(displaySize(stream), rotation));
    // Scaling happens before turning, so the sides are swapped back here. A 1920x1080 clip turned
    // by 90 has the target 500x889, is scaled to 889x500 and becomes 500x889 once rotated.
    const QSize scaledSize = upright(target, rotation); // before turning
    const double end = start + duration;
    const double clipEnd = source.length() > 0 ? source.length() : end;
    TranscodeSource::Reading reading;
    if (!source.seekTo(std::max(0.0, start), &reading, &error)) {
        return -1;
    }
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame) {
        return -1;
    }
    LumivarPictureScaler scaler;
    int k = 0;
    bool stop = false;
    // Gives the frame to every target it is the first frame at or after.
    const auto takeFrames = [&] {
        for (;;) {
            const int got = decoder.receive(frame.get());
            if (got < 0) {
                return;
            }
            const double time = double(frame->pts) * av_q2d(stream->time_base);
            QImage picture;
            while (!stop) {
                const double wanted = start + k * step;
                // With start 2, duration 1 and step 0.25 the targets run from 2.0 to 3.0, five
                // pictures. If the clip itself ends at 3.0, the last target is dropped and four
                // remain.
                if (wanted > end + kTimeSlack || wanted >= clipEnd) {
                    stop = true;
                    break;
                }
                if (time + kTimeSlack < wanted) {
                    break;
                }
                // One frame can serve several targets when the step is shorter than the frame
                // spacing, so it is scaled and turned once, and not at all if no target wants it.
                if (picture.isNull()) {
                    picture = scaler.scaled(frame.get(), scaledSize);
                    if (rotation != 0) {
                        picture = picture.transformed(QTransform().rotate(rotation));
                    }
                }
                if (!take(k, picture)) {
                    stop = true;
                }
                // The counter moves on even when the callback refuses, so the refused picture is
                // part of the returned count.
                ++k;
            }
            av_frame_unref(frame.get());
            if (stop) {
                return;
            }
        }
    };
    while (!stop) {
        const TranscodeSource::Read result = source.read(reading, packet.get(), &error);
        // The end of the clip and a read error both end the loop; pictures already given still
        // count.
        if (result != TranscodeSource::Read::Packet) {
            break;
        }
        if (packet->stream_index == source.videoIndex()) {
            decoder.send(packet.get());
            takeFrames();
        }
        av_packet_unref(packet.get());
    }
    // The null packet marks the end of input, so frames the decoder still holds can meet the
    // remaining targets.
    if (!stop) {
        decoder.send(nullptr);
        takeFrames();
    }
    return k;
}
