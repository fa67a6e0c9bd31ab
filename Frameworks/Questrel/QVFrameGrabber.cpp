#include "Questrel/QVFrameGrabber.h"

#include "Questrel/FFmpegHandles.h"
#include "Questrel/QuestrelDvdRead.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace QVFrameGrabber {

namespace {

constexpr int64_t kGrabTimeLimitUs = 20 * 1000 * 1000;
constexpr int kMaxPackets = 4000;
constexpr int kMaxBlackFrames = 40;
constexpr int kAvioBufferSize = 64 * 1024;

struct AvioDeleter {
    void operator()(AVIOContext* avio) const
    {
        av_freep(&avio->buffer);
        avio_context_free(&avio);
    }
};

void quietLog(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuiet{&quietLog};

// Reads one DVD title's cells as one MPEG-PS byte stream.
struct DvdTitleStream {
    QuestrelDvd::Dvd dvd;
    QuestrelDvd::DvdFile vob;
    int64_t firstBlock = 0;
    int64_t blockCount = 0;
    int64_t position = 0; // bytes from the title's first block
    std::vector<unsigned char> block = std::vector<unsigned char>(DVD_VIDEO_LB_LEN);

    bool open(const QString& path, int32_t title, QString* error)
    {
        dvd.reset(DVDOpen2(nullptr, &kQuiet, QFile::encodeName(path).constData()));
        if (!dvd) {
            *error = QStringLiteral("This is not a readable DVD.");
            return false;
        }
        const QuestrelDvd::Ifo vmg = QuestrelDvd::openIfo(dvd.get(), 0);
        if (!vmg || !vmg->tt_srpt || title < 1 || title > vmg->tt_srpt->nr_of_srpts) {
            *error = QStringLiteral("The disc has no title %1.").arg(title);
            return false;
        }
        const title_info_t& info = vmg->tt_srpt->title[title - 1];
        const QuestrelDvd::Ifo vts = QuestrelDvd::openIfo(dvd.get(), info.title_set_nr);
        if (!vts || !vts->vts_ptt_srpt || !vts->vts_pgcit || info.vts_ttn < 1 ||
            info.vts_ttn > vts->vts_ptt_srpt->nr_of_srpts) {
            *error = QStringLiteral("The title set of title %1 cannot be read.").arg(title);
            return false;
        }
        const ttu_t& ttu = vts->vts_ptt_srpt->title[info.vts_ttn - 1];
        const int pgcn = ttu.nr_of_ptts > 0 && ttu.ptt ? ttu.ptt[0].pgcn : 0;
        if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp) {
            *error = QStringLiteral("Title %1 has no program chain.").arg(title);
            return false;
        }
        const pgc_t* pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
        if (!pgc || !pgc->cell_playback || pgc->nr_of_cells < 1) {
            *error = QStringLiteral("Title %1 has no cells.").arg(title);
            return false;
        }
        firstBlock = pgc->cell_playback[0].first_sector;
        blockCount = int64_t(pgc->cell_playback[pgc->nr_of_cells - 1].last_sector) - firstBlock + 1;
        vob.reset(DVDOpenFile(dvd.get(), info.title_set_nr, DVD_READ_TITLE_VOBS));
        if (!vob || blockCount <= 0) {
            *error = QStringLiteral("The video of title %1 cannot be opened.").arg(title);
            return false;
        }
        return true;
    }

    static int read(void* opaque, uint8_t* buffer, int size)
    {
        auto* self = static_cast<DvdTitleStream*>(opaque);
        int done = 0;
        while (done < size) {
            const int64_t blockIndex = self->position / DVD_VIDEO_LB_LEN;
            if (blockIndex >= self->blockCount) {
                break;
            }
            if (DVDReadBlocks(self->vob.get(), int(self->firstBlock + blockIndex), 1, self->block.data()) != 1) {
                break;
            }
            const int offset = int(self->position % DVD_VIDEO_LB_LEN);
            const int n = std::min(size - done, DVD_VIDEO_LB_LEN - offset);
            std::copy_n(self->block.data() + offset, n, buffer + done);
            done += n;
            self->position += n;
        }
        return done > 0 ? done : AVERROR_EOF;
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<DvdTitleStream*>(opaque);
        const int64_t size = self->blockCount * DVD_VIDEO_LB_LEN;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            self->position = offset;
            break;
        case SEEK_CUR:
            self->position += offset;
            break;
        case SEEK_END:
            self->position = size + offset;
            break;
        default:
            return -1;
        }
        self->position = std::clamp<int64_t>(self->position, 0, size);
        return self->position;
    }
};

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
    image = image.copy(0, 0, frame->width, frame->height);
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
    if (image.isNull() || size.isEmpty()) {
        return canvas;
    }
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return canvas;
}

QImage grab(const QString& path, double seconds, int32_t dvdTitle, QString* error, const std::atomic<bool>* cancel)
{
    QString why;
    auto fail = [&](const QString& sentence) {
        if (error) {
            *error = sentence;
        }
        return QImage();
    };
    QuestrelFF::InterruptState interrupt;
    interrupt.deadlineUs = av_gettime_relative() + kGrabTimeLimitUs;
    interrupt.cancel = cancel;

    DvdTitleStream title;
    std::unique_ptr<AVIOContext, AvioDeleter> avio;
    QuestrelFF::FormatContext ctx;
    if (dvdTitle > 0) {
        if (!title.open(path, dvdTitle, &why)) {
            return fail(why);
        }
        auto* buffer = static_cast<unsigned char*>(av_malloc(kAvioBufferSize));
        avio.reset(buffer ? avio_alloc_context(buffer, kAvioBufferSize, 0, &title, &DvdTitleStream::read, nullptr,
                                               &DvdTitleStream::seek)
                          : nullptr);
        if (!avio) {
            av_free(buffer);
            return fail(QStringLiteral("There is not enough memory to read the disc."));
        }
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw) {
            return fail(QStringLiteral("There is not enough memory to read the disc."));
        }
        raw->pb = avio.get();
        raw->flags |= AVFMT_FLAG_CUSTOM_IO;
        raw->interrupt_callback = {&QuestrelFF::InterruptState::callback, &interrupt};
        const int opened = avformat_open_input(&raw, nullptr, av_find_input_format("mpeg"), nullptr);
        if (opened < 0) {
            return fail(QStringLiteral("The title's video cannot be read (%1).").arg(QuestrelFF::errorText(opened)));
        }
        ctx.reset(raw);
    } else {
        ctx = QuestrelFF::openInput(path, &interrupt, nullptr, &why);
        if (!ctx) {
            return fail(why);
        }
    }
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
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            if (cover.isNull() && st->attached_pic.size > 0) {
                cover = QImage::fromData(st->attached_pic.data, st->attached_pic.size);
            }
        } else if (index < 0) {
            index = int(i);
        }
    }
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
    decoder->thread_count = 1;
    if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0) {
        return fail(QStringLiteral("The video decoder cannot start (%1).").arg(QuestrelFF::errorText(opened)));
    }

    double length = ctx->duration > 0 ? double(ctx->duration) / AV_TIME_BASE : 0.0;
    if (seconds < 0) {
        seconds = std::min(10.0, length * 0.1);
    }
    if (length > 0) {
        seconds = std::min(seconds, std::max(0.0, length - 0.1));
    }
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = start + av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    if (seconds > 0) {
        av_seek_frame(ctx.get(), index, target, AVSEEK_FLAG_BACKWARD); // failure: decode from the start
    }

    int rotate = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
        const double ccw = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        if (std::isfinite(ccw)) {
            rotate = ((int(std::lround(-ccw / 90.0)) * 90) % 360 + 360) % 360;
        }
    }
    const AVRational sar = av_guess_sample_aspect_ratio(ctx.get(), stream, nullptr);

    QuestrelFF::Packet packet(av_packet_alloc());
    QuestrelFF::Frame frame(av_frame_alloc());
    if (!packet || !frame) {
        return fail(QStringLiteral("There is not enough memory to decode the video."));
    }
    QImage firstSeen;
    int blackFrames = 0;
    bool draining = false;
    for (int packets = 0; packets < kMaxPackets;) {
        if (!draining) {
            const int read = av_read_frame(ctx.get(), packet.get());
            if (read < 0) {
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
            if (pts != AV_NOPTS_VALUE && pts < target && seconds > 0 && !draining) {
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
            if (!isBlack(image) || ++blackFrames >= kMaxBlackFrames) {
                return isBlack(image) ? firstSeen : image;
            }
        }
        if (draining) {
            break;
        }
    }
    if (!firstSeen.isNull()) {
        return firstSeen;
    }
    return fail(QStringLiteral("No picture could be decoded."));
}

} // namespace QVFrameGrabber
