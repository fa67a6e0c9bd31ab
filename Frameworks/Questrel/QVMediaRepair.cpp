/*
 * Copies the video, audio and subtitle packets of one file into a new DVD video file without
 * re-encoding them, leaving out packets that cannot be used. startRepair() launches run() on its
 * own thread, and every way out of run() passes through finish(), which publishes the result,
 * tells the delegate and then wakes waitUntilDone(). State, progress and the stop flag are atomics
 * that other threads may poll; the error text and the done flag are kept under the mutex. The
 * delegate pointer is read without a lock, so it has to be set before the start.
 */
#include "Questrel/QVMediaRepair.h"

#include "Questrel/DescriptorOutput.h"
#include "Questrel/FFmpegHandles.h"
#include "Questrel/QVMediaRepairDelegate.h"

#include "Basterra/IM_Logger.h"
#include "Platform/PlacedFile.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

// Suffixes in lower case without the dot. run() does not check them, so filtering is up to the
// caller.
QStringList QVMediaRepair::allowedFileTypes()
{
    return {QStringLiteral("vob"), QStringLiteral("vro")};
}

std::shared_ptr<QVMediaRepair> QVMediaRepair::mediaRepairWithSrcFilePath(const QString& src, const QString& dst)
{
    return std::make_shared<QVMediaRepair>(src, dst);
}

QVMediaRepair::QVMediaRepair(const QString& src, const QString& dst) : m_src(src), m_dst(dst) {}

// Joining keeps the members alive until run() has left them. Delegate messages can still arrive
// during the join, so the delegate must outlive it. Must not happen on the repair thread, which
// cannot join itself.
QVMediaRepair::~QVMediaRepair()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void QVMediaRepair::startRepair()
{
    std::call_once(m_started, [this] {
        // The state turns to running before the thread exists. Set afterwards, it could overwrite
        // the result of a very short run, or let waitUntilDone() return as if nothing had started.
        m_state = kMediaRepairStateRunning;
        m_thread = std::thread([this] { run(); });
    });
}

void QVMediaRepair::waitUntilDone()
{
    std::unique_lock lock(m_mutex);
    if (m_state.load() == kMediaRepairStateNotStarted) {
        return;
    }
    m_doneChanged.wait(lock, [this] { return m_done; });
}

QString QVMediaRepair::errorText() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

// The error is stored before the state, so a caller that sees the failed state also finds its
// text. m_done follows the delegate's message, so a waiter returns only after the delegate has
// been told; for the same reason, waiting inside a delegate message would never end.
void QVMediaRepair::finish(int32_t state, const QString& error)
{
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
    }
    m_state = state;
    if (state == kMediaRepairStateOK) {
        m_progress = 100.0;
        IM_Logger::share().logInfo("QVMediaRepair: %s repaired into %s", qUtf8Printable(m_src), qUtf8Printable(m_dst));
    } else {
        IM_Logger::share().logError("QVMediaRepair: %s: %s", qUtf8Printable(m_src),
                                    qUtf8Printable(error.isEmpty() ? QStringLiteral("stopped") : error));
    }
    if (m_delegate) {
        m_delegate->mediaRepairDidFinished(this);
    }
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

void QVMediaRepair::run()
{
    if (m_delegate) {
        m_delegate->mediaRepairDidBegin(this);
    }
    // The repaired file grows under a fresh name beside its destination: a link someone planted
    // at a name there is never written through.
    PlacedFile placed(m_dst);
    std::unique_ptr<DescriptorOutput> output;
    // The stop flag wins over the sentence: a read error caused by the interruption ends as
    // stopped with an empty text, not as failed. `output` is still null when the failure comes
    // before the writer's setup.
    auto fail = [&](const QString& sentence) {
        if (output) {
            output->close(); // before its descriptor closes
        }
        placed.discard();
        finish(m_stop ? kMediaRepairStateStopped : kMediaRepairStateFailed, m_stop ? QString() : sentence);
    };
    const qint64 size = QFileInfo(m_src).size();
    if (size <= 0) {
        return fail(QStringLiteral("The file to repair is missing or empty."));
    }
    if (QFileInfo(m_src).absoluteFilePath() == QFileInfo(m_dst).absoluteFilePath()) {
        return fail(QStringLiteral("The repaired file must not replace its source."));
    }

    // Shares the stop flag with the input, so stopRepair() can also break off a blocking read.
    // Declared before the input in order to outlive it.
    QuestrelFF::InterruptState interrupt;
    interrupt.cancel = &m_stop;
    QuestrelFF::Dictionary options;
    // Time stamps are rebuilt in the demuxer: missing presentation times are generated, and
    // decoding times are ignored where a presentation time exists.
    options.set("fflags", "+genpts+discardcorrupt+igndts");
    QString why;
    QuestrelFF::FormatContext in = QuestrelFF::openInput(m_src, &interrupt, &options, &why);
    if (!in) {
        return fail(why);
    }
    if (const int found = avformat_find_stream_info(in.get(), nullptr); found < 0) {
        return fail(QStringLiteral("The streams of the file cannot be read (%1).").arg(QuestrelFF::errorText(found)));
    }

    AVFormatContext* rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, "vob", nullptr) < 0 || !rawOut) {
        return fail(QStringLiteral("The DVD video writer is not available."));
    }
    QuestrelFF::OutputContext out(rawOut);
    // Source stream number to output stream number, -1 for streams left out. Video, data and audio
    // in this order give 0, -1, 1.
    std::vector<int> map(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters* par = in->streams[i]->codecpar;
        const bool media = par->codec_type == AVMEDIA_TYPE_VIDEO || par->codec_type == AVMEDIA_TYPE_AUDIO ||
                           par->codec_type == AVMEDIA_TYPE_SUBTITLE;
        if (!media || par->codec_id == AV_CODEC_ID_NONE ||
            avformat_query_codec(out->oformat, par->codec_id, FF_COMPLIANCE_NORMAL) == 0) { // <0: not known, try
            continue;
        }
        AVStream* stream = avformat_new_stream(out.get(), nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, par) < 0) {
            return fail(QStringLiteral("There is not enough memory to repair the file."));
        }
        // The writer could refuse a tag taken from the source container; 0 lets it choose its own.
        stream->codecpar->codec_tag = 0;
        stream->id = in->streams[i]->id;
        stream->time_base = in->streams[i]->time_base;
        map[i] = stream->index;
    }
    if (out->nb_streams == 0) {
        return fail(QStringLiteral("The file has no video or audio that can be kept."));
    }
    if (!placed.open()) {
        return fail(QStringLiteral("The repaired file cannot be written (%1).").arg(placed.errorString()));
    }
    output = std::make_unique<DescriptorOutput>(placed.fd());
    if (!output->context()) {
        return fail(QStringLiteral("There is not enough memory to repair the file."));
    }
    out->pb = output->context(); // the DescriptorOutput's
    out->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (const int header = avformat_write_header(out.get(), nullptr); header < 0) {
        return fail(QStringLiteral("The repaired file cannot be started (%1).").arg(QuestrelFF::errorText(header)));
    }

    QuestrelFF::Packet packet(av_packet_alloc());
    if (!packet) {
        return fail(QStringLiteral("There is not enough memory to repair the file."));
    }
    std::vector<int64_t> lastDts(out->nb_streams, AV_NOPTS_VALUE);
    int64_t dropped = 0;
    double reported = -1;
    while (!m_stop) {
        const int read = av_read_frame(in.get(), packet.get());
        if (read == AVERROR_EOF) {
            break;
        }
        if (read < 0) {
            if (read == AVERROR_EXIT) {
                break; // interrupted by stopRepair
            }
            ++dropped; // unreadable bytes: the demuxer resynchronises at the next pack
            if (avio_feof(in->pb)) {
                break;
            }
            continue;
        }
        // The demuxer can find further streams while reading, with numbers past the end of the
        // map; their packets are dropped like those of streams left out.
        const int index = packet->stream_index < int(map.size()) ? map[size_t(packet->stream_index)] : -1;
        if (index < 0 || (packet->flags & AV_PKT_FLAG_CORRUPT)) {
            ++dropped;
            av_packet_unref(packet.get());
            continue;
        }
        AVStream* target = out->streams[index];
        // avformat_write_header may have replaced the time base asked for above, so the conversion
        // uses what the output stream holds now.
        av_packet_rescale_ts(packet.get(), in->streams[packet->stream_index]->time_base, target->time_base);
        packet->stream_index = index;
        packet->pos = -1;
        // Packets that would run backwards in time break the writer: drop them.
        if (packet->dts != AV_NOPTS_VALUE) {
            // Equal stamps are refused too: of 9000, 12600, 12600, 16200 the third is dropped and
            // the fourth is compared with 12600.
            if (lastDts[size_t(index)] != AV_NOPTS_VALUE && packet->dts <= lastDts[size_t(index)]) {
                ++dropped;
                av_packet_unref(packet.get());
                continue;
            }
            lastDts[size_t(index)] = packet->dts;
        }
        // The writer takes over the packet's data even when it fails, so the unref below finds
        // nothing left to release. Only a full disk or an I/O error ends the repair; any other
        // refusal costs just this packet.
        if (const int written = av_interleaved_write_frame(out.get(), packet.get()); written < 0) {
            if (written == AVERROR(ENOSPC) || written == AVERROR(EIO)) {
                return fail(
                    QStringLiteral("The repaired file cannot be written (%1).").arg(QuestrelFF::errorText(written)));
            }
            ++dropped;
        }
        av_packet_unref(packet.get());
        // Measured by source bytes consumed and held at 99 until the file is in place. With 50 MB
        // of 200 MB read it gives 25, and the next message waits for 26 or more. `reported` starts
        // at -1 so that the first kept packet sends a message even at 0.
        const double percent = std::min(99.0, 100.0 * double(std::max<int64_t>(0, avio_tell(in->pb))) / double(size));
        if (percent >= reported + 1.0) {
            reported = percent;
            m_progress = percent;
            if (m_delegate) {
                m_delegate->mediaRepairDidUpdateProgress(this);
            }
        }
    }
    // A stopped repair leaves here, before the trailer and the commit, so a partial file never
    // reaches the destination.
    if (m_stop) {
        return fail(QString());
    }
    if (const int trailer = av_write_trailer(out.get()); trailer < 0) {
        return fail(QStringLiteral("The repaired file cannot be finished (%1).").arg(QuestrelFF::errorText(trailer)));
    }
    // `out` lives until run() returns, so it must let go of the I/O context before `output` closes
    // it. A failed close still prevents the commit.
    out->pb = nullptr;
    if (const int closed = output->close(); closed < 0) {
        return fail(QStringLiteral("The repaired file cannot be written (%1).").arg(QuestrelFF::errorText(closed)));
    }
    // One rename replaces an older output, and only with the file written here.
    if (!placed.commit()) {
        return fail(QStringLiteral("The repaired file cannot be moved to its place (%1).").arg(placed.errorString()));
    }
    IM_Logger::share().logInfo("QVMediaRepair: %lld broken packets dropped", qlonglong(dropped));
    m_progress = 100.0;
    if (m_delegate) {
        m_delegate->mediaRepairDidUpdateProgress(this);
    }
    finish(kMediaRepairStateOK, QString());
}
