#include "Questrel/TranscodeSource.h"

#include "Basterra/IM_Logger.h"
#include "Questrel/QVDvdTitleStream.h"
#include "Questrel/TranscodeDvdInput.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace QuestrelFF;

namespace {

// A forward jump this large between two packets of a stream format that allows discontinuities
// (transport and program streams) holds no media: it is closed up, never filled.
const int64_t kJumpLimit = 5 * int64_t(AV_TIME_BASE);
const double kShortSeconds = 2.0;    // streams ending this far apart are unlike in length, not merely interleaved
const double kCutShortSeconds = 0.5; // every stream ending this far before its stretch: the file was cut short

} // namespace

TranscodeSource::TranscodeSource() = default;
TranscodeSource::~TranscodeSource() = default;
TranscodeSource::TranscodeSource(TranscodeSource&&) noexcept = default;

bool TranscodeSource::open(const Request& request, InterruptState* interrupt, QString* error)
{
    m_path = request.path;
    m_dvdTitle = request.dvdTitle;
    m_length = request.length;
    m_interrupt = interrupt;
    QString openError;
    m_context = TranscodeDvdInput::open(m_path, m_dvdTitle, interrupt, &m_disc, &openError);
    if (!m_context) {
        *error = openError;
        return false;
    }
    if (avformat_find_stream_info(m_context.get(), nullptr) < 0) {
        *error = QStringLiteral("The streams of \"%1\" could not be read.").arg(fileName());
        return false;
    }
    AVFormatContext* context = m_context.get();
    TranscodeDvdInput::addChapters(context, request.chapterStarts, request.length);
    m_startTime = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
    m_videoIndex = streamIndexForId(context, request.videoStreamId, AVMEDIA_TYPE_VIDEO);
    if (request.audioStreamIds.empty()) {
        const int best = streamIndexForId(context, -1, AVMEDIA_TYPE_AUDIO);
        if (best >= 0) {
            m_audioIndexes.push_back(best);
        }
    }
    for (const int id : request.audioStreamIds) {
        const int index = streamIndexForId(context, id, AVMEDIA_TYPE_AUDIO);
        if (index < 0) {
            *error = QStringLiteral("The chosen sound track of \"%1\" is missing.").arg(fileName());
            return false;
        }
        m_audioIndexes.push_back(index);
    }
    return true;
}

double TranscodeSource::length() const
{
    if (m_length <= 0.0 && m_context->duration > 0) {
        return double(m_context->duration) / AV_TIME_BASE;
    }
    return std::max(m_length, 0.0);
}

bool TranscodeSource::cancelled() const
{
    return m_interrupt && m_interrupt->cancel && m_interrupt->cancel->load();
}

QString TranscodeSource::fileName() const
{
    return QFileInfo(m_path).fileName();
}

int TranscodeSource::streamIndexForId(AVFormatContext* context, int id, AVMediaType type)
{
    if (id < 0) {
        const int best = av_find_best_stream(context, type, -1, -1, nullptr, 0);
        if (best >= 0 && (context->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            for (unsigned i = 0; i < context->nb_streams; ++i) {
                const AVStream* stream = context->streams[i];
                if (stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                    return int(i);
                }
            }
            return -1;
        }
        return best;
    }
    const bool containerIds = (context->iformat->flags & AVFMT_SHOW_IDS) != 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if ((containerIds ? stream->id : int(i)) == id) {
            return stream->codecpar->codec_type == type ? int(i) : -1;
        }
    }
    return -1;
}

bool TranscodeSource::seekTo(double start, Reading* reading, QString* error)
{
    if (m_readAnything || start > 0.0) {
        AVFormatContext* input = m_context.get();
        const double lead = TranscodeDvdInput::seekLeadSeconds(input);
        const int64_t target = m_startTime + llrint(std::max(0.0, start - lead) * AV_TIME_BASE);
        const bool sought = av_seek_frame(input, -1, target, AVSEEK_FLAG_BACKWARD) >= 0 ||
                            avformat_seek_file(input, -1, INT64_MIN, target, target, 0) >= 0;
        // A file that cannot seek is read on from where it is, the filters cutting; what was
        // read already is read again from the start.
        if (sought) {
            m_readTo = 0.0;
        } else if (m_readAnything && start < m_readTo && !reopen(error)) {
            return false;
        }
    }
    m_readAnything = true;
    reading->jumpOffset = 0;
    reading->lastTime = AV_NOPTS_VALUE;
    reading->streamReadEnd.assign(m_context->nb_streams, -1.0);
    return true;
}

// The source opened anew at its start, reading the same streams.
bool TranscodeSource::reopen(QString* error)
{
    QString openError;
    std::unique_ptr<QVDvdTitleStream> disc; // outlives `context` on every path
    FormatContext context = TranscodeDvdInput::open(m_path, m_dvdTitle, m_interrupt, &disc, &openError);
    if (!context || avformat_find_stream_info(context.get(), nullptr) < 0 ||
        context->nb_streams != m_context->nb_streams) {
        *error = QStringLiteral("\"%1\" could not be read again for a section before the last.").arg(fileName());
        return false;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        context->streams[i]->discard = m_context->streams[i]->discard;
    }
    m_context = std::move(context); // the old context goes before the disc it reads
    m_disc = std::move(disc);
    m_readTo = 0.0;
    return true;
}

TranscodeSource::Read TranscodeSource::read(Reading& reading, AVPacket* packet, QString* error)
{
    AVFormatContext* input = m_context.get();
    const int read = av_read_frame(input, packet);
    if (read == AVERROR_EOF && input->pb && input->pb->error < 0 && !cancelled()) {
        *error =
            QStringLiteral("\"%1\" could not be read to its end (%2).").arg(fileName(), errorText(input->pb->error));
        return Read::Failed;
    }
    if (read == AVERROR_EOF) {
        return Read::End;
    }
    if (read < 0) {
        if (!cancelled()) {
            *error = QStringLiteral("\"%1\" could not be read to its end (%2).").arg(fileName(), errorText(read));
        }
        return Read::Failed;
    }
    const int index = packet->stream_index;
    closeTimestampJump(reading, packet);
    if (packet->pts != AV_NOPTS_VALUE && input->streams[index]->discard != AVDISCARD_ALL) {
        const AVRational tb = input->streams[index]->time_base;
        const double packetEnd = double(packet->pts + std::max<int64_t>(packet->duration, 0)) * av_q2d(tb) -
                                 double(m_startTime) / AV_TIME_BASE;
        m_readTo = std::max(m_readTo, packetEnd);
        if (size_t(index) < reading.streamReadEnd.size()) {
            reading.streamReadEnd[size_t(index)] = std::max(reading.streamReadEnd[size_t(index)], packetEnd);
        }
    }
    return Read::Packet;
}

// A jump forward in the timestamps of a format that allows discontinuities is closed up, as
// players do: the packets after it follow the ones before, so no stage fills the gap with
// copies of a picture or with silence.
void TranscodeSource::closeTimestampJump(Reading& reading, AVPacket* packet) const
{
    const AVFormatContext* input = m_context.get();
    const AVStream* stream = input->streams[packet->stream_index];
    const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (!(input->iformat->flags & AVFMT_TS_DISCONT) || stamp == AV_NOPTS_VALUE || stream->discard == AVDISCARD_ALL) {
        return;
    }
    const int64_t offset = av_rescale_q(reading.jumpOffset, AV_TIME_BASE_Q, stream->time_base);
    int64_t time = av_rescale_q(stamp - offset, stream->time_base, AV_TIME_BASE_Q);
    if (reading.lastTime != AV_NOPTS_VALUE && time - reading.lastTime > kJumpLimit) {
        // The gap goes, less a short step so the packet still follows the one before.
        const int64_t step = packet->duration > 0 ? av_rescale_q(packet->duration, stream->time_base, AV_TIME_BASE_Q)
                                                  : AV_TIME_BASE / 25;
        const int64_t gap = time - reading.lastTime - step;
        IM_Logger::share().logInfo("The timestamps of %s jump by %.3f s at %.3f s; the jump is closed up.",
                                   qUtf8Printable(fileName()), double(gap) / AV_TIME_BASE,
                                   double(reading.lastTime - m_startTime) / AV_TIME_BASE);
        reading.jumpOffset += gap;
        time -= gap;
    }
    reading.lastTime = reading.lastTime == AV_NOPTS_VALUE ? time : std::max(reading.lastTime, time);
    const int64_t shift = av_rescale_q(reading.jumpOffset, AV_TIME_BASE_Q, stream->time_base);
    if (shift != 0) {
        if (packet->pts != AV_NOPTS_VALUE) {
            packet->pts -= shift;
        }
        if (packet->dts != AV_NOPTS_VALUE) {
            packet->dts -= shift;
        }
    }
}

double TranscodeSource::dataEnd(const Reading& reading, double start, double end, const std::vector<int>& streams) const
{
    double first = std::numeric_limits<double>::max();
    double last = -1.0;
    for (const int index : streams) {
        const double read =
            index >= 0 && size_t(index) < reading.streamReadEnd.size() ? reading.streamReadEnd[size_t(index)] : -1.0;
        if (read >= 0.0) {
            first = std::min(first, read);
            last = std::max(last, read);
        }
    }
    if (last < 0.0 || end - last <= kCutShortSeconds) {
        return end;
    }
    // Streams ending close together were cut at one place and merely interleaved: all end
    // with the first. Far apart, the longer one really is longer.
    const double dataEnd = std::max(last - first <= kShortSeconds ? first : last, start + 0.001);
    IM_Logger::share().logInfo("Warning: the data of %s ends at %.3f s although the file claims %.3f s; the "
                               "conversion ends there.",
                               qUtf8Printable(fileName()), dataEnd, end);
    return dataEnd;
}
