/*
 * Opens a media file or DVD title for playback: it picks at most one picture and one sound stream,
 * opens their decoders and works out the frame rate, display size and length. requestFor() turns
 * an item into a Request and open() does the rest in a fixed order, since choosing streams needs
 * the probe and the decoders need the start time. A stream whose decoder fails is dropped, and the
 * open still succeeds while the other one is left. The deadline and cancel flag apply to the
 * opening alone.
 */
#include "Lumivar/LumivarSource.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/ProgramInfo.h"
#include "Questrel/QVDvdTitleStream.h"
#include "Questrel/TranscodeDvdInput.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>

using QuestrelFF::errorText;

namespace {

constexpr int64_t kOpenTimeoutUs = 15'000'000; // a source that takes longer to probe is broken

// Opens `decoder` for `stream`, its frames timed from `startTime` (seconds); false with a sentence
// in `error`.
bool openDecoder(TranscodeDecoder& decoder, AVStream* stream, double startTime, QString* error)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        *error = QStringLiteral("The file uses a codec this application cannot decode (%1).")
                     .arg(QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id)));
        return false;
    }
    TranscodeDecoder::OpenStep failed = TranscodeDecoder::OpenStep::Allocate;
    // The start time is passed in whole microseconds: 1.5 s becomes 1500000.
    const int opened = decoder.open(codec, stream, int64_t(startTime * AV_TIME_BASE), &failed);
    if (opened < 0) {
        *error = failed == TranscodeDecoder::OpenStep::Allocate
                     ? QStringLiteral("There is not enough memory to play the file.")
                     : QStringLiteral("The stream of the file cannot be decoded (%1).").arg(errorText(opened));
        return false;
    }
    return true;
}

// Clockwise turn that sets the picture upright, rounded to 0, 90, 180 or 270; 0 without a display
// matrix. FFmpeg gives the angle counter-clockwise, hence the minus. Adding 4 lifts a negative
// remainder: an angle of 90 gives -1 quarter turns, then 3, so 270.
int streamTurn(const AVStream* stream)
{
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) {
        return 0;
    }
    const double degrees = -av_display_rotation_get(matrix);
    const int turn = int(std::lround(degrees / 90.0)) % 4;
    return (turn + 4) % 4 * 90;
}

} // namespace

LumivarSource::Request LumivarSource::requestFor(const IM_MediaItem& item)
{
    Request what;
    what.path = item.mediaPath();
    if (item.mediaType() == kMediaTypeDVDTitle || item.mediaType() == kMediaTypeDVDChapter) {
        // Title numbers start at 1, which also stands in when the item has no program info.
        what.dvdTitle = item.programInfo() ? std::max(1, item.programInfo()->ID) : 1;
    }
    // An id of 0 or less counts as no choice. The picture is chosen by stream id, the sound by its
    // place among the sound streams.
    what.videoStreamId = item.iDOfSelectedVideoStream() > 0 ? item.iDOfSelectedVideoStream() : -1;
    what.audioStreamIndex = item.indexOfSelectedAudioStream();
    return what;
}

LumivarSource::LumivarSource() = default;
LumivarSource::~LumivarSource() = default;

std::unique_ptr<LumivarSource> LumivarSource::open(const Request& request, const std::atomic<bool>* cancel,
                                                   QString* error)
{
    std::unique_ptr<LumivarSource> source(new LumivarSource);
    source->m_interrupt.cancel = cancel;
    // Set once before the input is opened, so opening and probing share the same 15 seconds.
    source->m_interrupt.deadlineUs = av_gettime_relative() + kOpenTimeoutUs;
    source->m_format =
        TranscodeDvdInput::open(request.path, request.dvdTitle, &source->m_interrupt, &source->m_disc, error);
    if (!source->m_format) {
        return nullptr;
    }
    AVFormatContext* format = source->m_format.get();
    if (const int found = avformat_find_stream_info(format, nullptr); found < 0) {
        *error = QStringLiteral("The file is damaged or not a media file (%1).").arg(errorText(found));
        return nullptr;
    }
    if (request.video) {
        int wanted = -1;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (format->streams[i]->id == request.videoStreamId &&
                format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                wanted = int(i);
            }
        }
        // With wanted still -1 FFmpeg chooses by itself. An attached picture is cover art, so such
        // a file is treated as sound only.
        const int best = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, wanted, -1, nullptr, 0);
        if (best >= 0 && !(format->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            source->m_videoStream = best;
        }
    }
    if (request.audio) {
        int wanted = -1;
        int n = 0;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            // n advances on sound streams only, because && skips the increment for others. With
            // picture, sound, sound and index 1, n is 0 at stream 1 and 1 at stream 2, so wanted
            // becomes 2.
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && n++ == request.audioStreamIndex) {
                wanted = int(i);
            }
        }
        source->m_audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, wanted, -1, nullptr, 0);
        // Failure comes back as some negative error code; -1 is kept as the single mark for no
        // stream.
        if (source->m_audioStream < 0) {
            source->m_audioStream = -1;
        }
    }
    source->m_startTime = format->start_time != AV_NOPTS_VALUE ? double(format->start_time) / AV_TIME_BASE : 0.0;
    QString decoderError;
    if (source->m_videoStream >= 0) {
        AVStream* stream = format->streams[source->m_videoStream];
        if (!openDecoder(source->m_videoDecoder, stream, source->m_startTime, &decoderError)) {
            source->m_videoStream = -1;
        } else {
            AVRational rate = av_guess_frame_rate(format, stream, nullptr);
            // An unknown or implausibly high rate falls back to 25, a frame duration of 0.04 s;
            // this also keeps the division below away from zero.
            if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 240.0) {
                rate = {25, 1};
            }
            source->m_frameRate = rate;
            source->m_frameDuration = 1.0 / av_q2d(rate);
            AVRational aspect = av_guess_sample_aspect_ratio(format, stream, nullptr);
            double w = stream->codecpar->width;
            const double h = stream->codecpar->height;
            // Non-square pixels are widened to square ones: 720x576 at 16:15 becomes 768x576. Both
            // sides are then cut to even numbers, and a quarter turn swaps them to 576x768.
            if (aspect.num > 0 && aspect.den > 0) {
                w = w * aspect.num / aspect.den;
            }
            QSize size(int(std::lround(w)) & ~1, int(h) & ~1);
            if (streamTurn(stream) % 180 != 0) {
                size.transpose();
            }
            source->m_displaySize = size;
        }
    }
    if (source->m_audioStream >= 0) {
        if (!openDecoder(source->m_audioDecoder, format->streams[source->m_audioStream], source->m_startTime,
                         &decoderError)) {
            source->m_audioStream = -1;
        }
    }
    // decoderError is empty when no usable stream was found; if both decoders failed it holds the
    // sound's sentence, written last.
    if (source->m_videoStream < 0 && source->m_audioStream < 0) {
        *error = decoderError.isEmpty() ? QStringLiteral("The file holds no picture or sound that can be played.")
                                        : decoderError;
        return nullptr;
    }
    if (format->duration > 0) {
        source->m_length = double(format->duration) / AV_TIME_BASE;
    } else {
        // Without a container duration the longer of the chosen streams counts, converted from its
        // time base to seconds.
        for (int index : {source->m_videoStream, source->m_audioStream}) {
            if (index >= 0 && format->streams[index]->duration > 0) {
                source->m_length = std::max(source->m_length, format->streams[index]->duration *
                                                                  av_q2d(format->streams[index]->time_base));
            }
        }
    }
    // The two names compared below are FFmpeg's demuxers for MPEG program and transport streams,
    // which carry no index to seek by.
    const char* name = format->iformat ? format->iformat->name : "";
    // Sound files without an index (mp3 and its kind) land by an estimate too; their sound is
    // cheap to decode from a second earlier.
    if (qstrcmp(name, "mpeg") == 0 || qstrcmp(name, "mpegts") == 0 || source->m_videoStream < 0) {
        source->m_seekLead = 1.0;
    }
    source->m_interrupt.deadlineUs = 0;   // playback reads as long as it needs
    source->m_interrupt.cancel = nullptr; // the opener's flag; each session sets its own
    return source;
}
