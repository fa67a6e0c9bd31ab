/*
 * Turns a media source into one still picture. Both entry points, one for a path or disc title and
 * one for a caller's read function, only set up a demuxer with a deadline and a cancel flag, then
 * hand it to the same decoding routine. That routine picks a video stream, seeks near the wanted
 * time, decodes until a picture is not black, and corrects its aspect and rotation. If nothing
 * decodes after the seek, it tries once more from the start. The handles are declared so that the
 * demuxer is destroyed before whatever it reads from.
 */
#include "Questrel/QVFrameGrabber.h"

#include "Questrel/FFmpegHandles.h"
#include "Questrel/QVDvdTitleStream.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace QVFrameGrabber {

namespace {

// 20 seconds in microseconds, added to the clock before the source is opened, so one budget covers
// opening, seeking and reading.
constexpr int64_t kGrabTimeLimitUs = 20 * 1000 * 1000;
// Counts packets of all streams, not just video, within one decoding pass.
constexpr int kMaxPackets = 4000;
constexpr int kMaxBlackFrames = 40;

// Averages the grey of 256 sampled pixels: a sum of 5119 gives 19 and counts as black, 5120 gives
// 20 and does not. The image must not be null, since its scaled size is the divisor.
bool isBlack(const QImage& image)
{
    const QImage small =
        image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    int64_t sum = 0;
    for (int y = 0; y < small.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            sum += qGray(line[x]);
        }
    }
    return sum / (small.width() * small.height()) < 20;
}

// Converts to RGB, then stretches, then turns. The stretch has to come first because the sample
// aspect ratio describes the stored, unturned picture: 720x576 at 16:15 becomes 768x576, and a
// quarter turn then makes it 576x768. A failed conversion gives a null image.
QImage toImage(const AVFrame* frame, AVRational sar, int rotateClockwise)
{
    QuestrelFF::SwsContextPtr sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr,
                                                 nullptr, nullptr));
    if (!sws) {
        return {};
    }
    // One spare row: the scaler's vector code writes a little past the end of the last line.
    QImage image(frame->width, frame->height + 1, QImage::Format_RGB32);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) {
        return {};
    }
    // Drops the spare row again, so the picture has the frame's true height.
    image = image.copy(0, 0, frame->width, frame->height);
    // An unknown aspect ratio arrives with a zero term and leaves the width alone.
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den) {
        const int width = std::max(2, int(std::lround(frame->width * av_q2d(sar))));
        image = image.scaled(width, frame->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (rotateClockwise != 0) {
        image = image.transformed(QTransform().rotate(rotateClockwise));
    }
    return image;
}

} // namespace

QImage fitted(const QImage& image, const QSize& size)
{
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    // A null image leaves the canvas plain black.
    if (image.isNull() || size.isEmpty()) {
        return canvas;
    }
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    // Half of the unused space goes on either side: 1920x1080 fitted into 320x320 scales to
    // 320x180 and is drawn 70 rows down.
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return canvas;
}

namespace {

// The picture of an opened source (see grab).
QImage grabFromContext(QuestrelFF::FormatContext& ctx, double seconds, QString* error)
{
    auto fail = [&](const QString& sentence) {
        if (error) {
            *error = sentence;
        }
        return QImage();
    };
    if (const int found = avformat_find_stream_info(ctx.get(), nullptr); found < 0) {
        return fail(QStringLiteral("The streams cannot be read (%1).").arg(QuestrelFF::errorText(found)));
    }
    int index = -1;
    QImage cover;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            continue;
        }
        // Cover art is listed as a video stream too. It is set aside here and used only when there
        // is no real video; the first cover that loads is kept.
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            if (cover.isNull() && st->attached_pic.size > 0) {
                cover = QImage::fromData(st->attached_pic.data, st->attached_pic.size);
            }
        } else if (index < 0) {
            index = int(i);
        }
    }
    // libavformat's own choice replaces the first video stream found above, unless it fails or
    // picks a cover.
    if (const int best = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        best >= 0 && !(ctx->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        index = best;
    }
    if (index < 0) {
        return cover.isNull() ? fail(QStringLiteral("The source has no picture.")) : cover;
    }
    AVStream* stream = ctx->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    QuestrelFF::CodecContext decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) {
        return fail(QStringLiteral("There is no decoder for this video."));
    }
    // Frame threading would hold pictures back by a frame for each extra thread.
    decoder->thread_count = 1;
    if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0) {
        return fail(QStringLiteral("The video decoder cannot start (%1).").arg(QuestrelFF::errorText(opened)));
    }

    double length = ctx->duration > 0 ? double(ctx->duration) / AV_TIME_BASE : 0.0;
    // A 60 s source gives 6 s and a 10 minute one gives 10 s. An unknown length counts as 0 and so
    // gives the very start.
    if (seconds < 0) {
        seconds = std::min(10.0, length * 0.1);
    }
    if (length > 0) {
        // Stays 0.1 s short of the end so that there is still something to decode: 90 s asked of a
        // 60 s source becomes 59.9 s.
        seconds = std::min(seconds, std::max(0.0, length - 0.1));
    }
    // Stream timestamps need not begin at zero, so the start is added to the target. With a time
    // base of 1/90000, a start of 126000 and 6 s wanted, the target is 126000 + 540000 = 666000.
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = start + av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    // The seek lands on a key frame at or before the target; the frames in between must be decoded
    // and are then skipped by timestamp.
    if (seconds > 0) {
        av_seek_frame(ctx.get(), index, target, AVSEEK_FLAG_BACKWARD); // failure: decode from the start
    }

    int rotate = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
        const double ccw = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        // A degenerate matrix gives NaN, which must not reach the rounding below.
        if (std::isfinite(ccw)) {
            // The matrix angle is counterclockwise; this negates it, rounds it to a quarter turn
            // and brings it into 0 to 270. An angle of 90 becomes -90 and then 270, and -90
            // becomes 90.
            rotate = ((int(std::lround(-ccw / 90.0)) * 90) % 360 + 360) % 360;
        }
    }
    const AVRational sar = av_guess_sample_aspect_ratio(ctx.get(), stream, nullptr);

    QuestrelFF::Packet packet(av_packet_alloc());
    QuestrelFF::Frame frame(av_frame_alloc());
    if (!packet || !frame) {
        return fail(QStringLiteral("There is not enough memory to decode the video."));
    }
    // The first picture at or after `skipBefore` (a timestamp; none skipped when `skip` is off)
    // that is not black, else the first one seen; null when nothing decodes.
    const auto decode = [&](int64_t skipBefore, bool skip) {
        QImage firstSeen;
        int blackFrames = 0;
        bool draining = false;
        for (int packets = 0; packets < kMaxPackets;) {
            if (!draining) {
                const int read = av_read_frame(ctx.get(), packet.get());
                if (read < 0) {
                    // The end of the source and a read error, including an interrupted read, are
                    // treated alike: the null packet makes the decoder give up the frames it still
                    // holds, and the loop ends after collecting them.
                    draining = true;
                    avcodec_send_packet(decoder.get(), nullptr);
                } else {
                    ++packets;
                    if (packet->stream_index == index) {
                        avcodec_send_packet(decoder.get(), packet.get()); // a broken packet is skipped
                    }
                    av_packet_unref(packet.get());
                }
            }
            while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
                const int64_t pts = frame->best_effort_timestamp;
                // Frames without a timestamp are not skipped. While draining nothing is skipped
                // either, so a target beyond the last frame can still yield a picture from those
                // held back.
                if (pts != AV_NOPTS_VALUE && pts < skipBefore && skip && !draining) {
                    av_frame_unref(frame.get());
                    continue;
                }
                QImage image = toImage(frame.get(), sar, rotate);
                av_frame_unref(frame.get());
                if (image.isNull()) {
                    continue;
                }
                if (firstSeen.isNull()) {
                    firstSeen = image;
                }
                // The count goes up only for black pictures. The 40th ends the search with the
                // first picture seen, so a source that stays dark still gives a result.
                if (!isBlack(image) || ++blackFrames >= kMaxBlackFrames) {
                    return isBlack(image) ? firstSeen : image;
                }
            }
            if (draining) {
                break;
            }
        }
        return firstSeen;
    };
    QImage picture = decode(target, seconds > 0);
    // The flush below also takes the decoder out of its drained state; without it, it would refuse
    // the packets of the second pass.
    if (picture.isNull() && seconds > 0) {
        // A short clip with a single key frame: the seek can land past it, and nothing after it
        // decodes. The first picture that decodes from the start serves instead.
        avcodec_flush_buffers(decoder.get());
        // Streams of packets (transport and program streams) go back by byte, files with an index
        // by time.
        const bool byBytes = (ctx->iformat->flags & AVFMT_TS_DISCONT) && !(ctx->iformat->flags & AVFMT_NO_BYTE_SEEK);
        const bool rewound = byBytes ? av_seek_frame(ctx.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0
                                     : av_seek_frame(ctx.get(), index, start, AVSEEK_FLAG_BACKWARD) >= 0;
        if (rewound) {
            // The second pass gets fresh packet and black frame counts, but still runs against the
            // same deadline.
            picture = decode(start, false);
        }
    }
    if (!picture.isNull()) {
        return picture;
    }
    return fail(QStringLiteral("No picture could be decoded."));
}

// Reads a RandomRead source for libavformat.
struct ReaderStream {
    RandomRead read;
    int64_t size = 0;
    // Stays between 0 and size: reads are cut to what is left, and seeks outside that range are
    // refused.
    int64_t position = 0;

    static int readPacket(void* opaque, uint8_t* buffer, int length)
    {
        auto* self = static_cast<ReaderStream*>(opaque);
        const int64_t wanted = std::min<int64_t>(length, self->size - self->position);
        if (wanted <= 0) {
            return AVERROR_EOF;
        }
        const int64_t got = self->read(self->position, buffer, wanted);
        if (got < 0) {
            return AVERROR(EIO);
        }
        // libavformat expects the end of data as AVERROR_EOF, not as a count of 0.
        if (got == 0) {
            return AVERROR_EOF;
        }
        // Clamped so that a reader reporting more than it was asked for cannot push the position
        // past the end.
        self->position += std::min(got, wanted);
        return int(std::min(got, wanted));
    }

    static int64_t seekTo(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<ReaderStream*>(opaque);
        // This asks for the size only; the position must not move.
        if (whence == AVSEEK_SIZE) {
            return self->size;
        }
        // AVSEEK_FORCE may be combined with the origin, so it is masked off before comparing.
        const int64_t base = (whence & ~AVSEEK_FORCE) == SEEK_CUR ? self->position
                             : (whence & ~AVSEEK_FORCE) == SEEK_END ? self->size
                                                                    : 0;
        const int64_t target = base + offset;
        // Seeking exactly to the end is allowed; the next read then reports the end of the data.
        if (target < 0 || target > self->size) {
            return AVERROR(EINVAL);
        }
        self->position = target;
        return target;
    }
};

} // namespace

QImage grab(const QString& path, double seconds, int32_t dvdTitle, QString* error, const std::atomic<bool>* cancel)
{
    QString why;
    QuestrelFF::InterruptState interrupt;
    interrupt.deadlineUs = av_gettime_relative() + kGrabTimeLimitUs;
    interrupt.cancel = cancel;

    QVDvdTitleStream title; // outlives the demuxer reading from it
    QuestrelFF::FormatContext ctx;
    if (dvdTitle > 0) {
        if (!title.open(path, dvdTitle, &why) || !(ctx = title.openDemuxer(&interrupt, &why))) {
            ctx.reset();
        }
    } else {
        ctx = QuestrelFF::openInput(path, &interrupt, nullptr, &why);
    }
    // No picture is attempted without a demuxer; the reason collected while opening goes to the
    // caller.
    if (!ctx) {
        if (error) {
            *error = why;
        }
        return {};
    }
    return grabFromContext(ctx, seconds, error);
}

QImage grabFromReader(RandomRead read, int64_t size, double seconds, QString* error, const std::atomic<bool>* cancel)
{
    auto fail = [&](const QString& sentence) {
        if (error) {
            *error = sentence;
        }
        return QImage();
    };
    if (!read || size <= 0) {
        return fail(QStringLiteral("The source is empty."));
    }
    constexpr int kBufferSize = 64 * 1024;
    // The I/O context keeps a pointer to this object, so it must stay in place and outlive both
    // the context and the demuxer.
    ReaderStream stream{std::move(read), size, 0};
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    // Declared before the demuxer, so it is freed after it.
    QuestrelFF::IOContext avio(
        buffer ? avio_alloc_context(buffer, kBufferSize, 0, &stream, &ReaderStream::readPacket, nullptr,
                                    &ReaderStream::seekTo)
               : nullptr);
    // Either allocation may have failed. No context owns the buffer yet, so it is freed here;
    // av_free accepts null.
    if (!avio) {
        av_free(buffer);
        return fail(QStringLiteral("There is not enough memory to read the source."));
    }
    QuestrelFF::InterruptState interrupt;
    interrupt.deadlineUs = av_gettime_relative() + kGrabTimeLimitUs;
    interrupt.cancel = cancel;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        return fail(QStringLiteral("There is not enough memory to read the source."));
    }
    raw->pb = avio.get();
    // Tells libavformat that the I/O context belongs to the caller, so closing the demuxer leaves
    // it for avio to free.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->interrupt_callback = {&QuestrelFF::InterruptState::callback, &interrupt};
    if (const int opened = avformat_open_input(&raw, nullptr, nullptr, nullptr); opened < 0) { // freed
        return fail(QStringLiteral("The source cannot be read (%1).").arg(QuestrelFF::errorText(opened)));
    }
    // Ownership passes only after a successful open: on failure avformat_open_input has already
    // freed the context, and a handle made earlier would free it twice.
    QuestrelFF::FormatContext ctx(raw);
    return grabFromContext(ctx, seconds, error);
}

} // namespace QVFrameGrabber
