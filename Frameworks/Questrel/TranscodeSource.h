#pragma once

#include "Questrel/FFmpegHandles.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QVDvdTitleStream;

// One input file of a conversion (or a preview), open while it is read: its demuxer, the streams
// asked for, and the reading of each stretch (seek or reopen, packets with timestamp jumps closed
// up, where the data ends). Failures are sentences. Worker thread only.
class TranscodeSource {
public:
    // What to open.
    struct Request {
        QString path;                      // a file, or the disc a DVD title is read from
        int dvdTitle = -1;                 // > 0: that title of the disc at `path`, read as MPEG-PS
        std::vector<double> chapterStarts; // seconds, for sources whose demuxer gives no chapters
        double length = 0.0;               // seconds of the whole source; 0: unknown
        int videoStreamId = -1;            // by the probe's rule; -1: the best
        std::vector<int> audioStreamIds;   // in this order; empty: the best audio stream
    };
    // How far one stretch has been read: timestamp jumps closed up so far, AV_TIME_BASE units (the
    // amount taken off every later packet, and where the last packet lay after that), and source
    // seconds where the packets read of each stream end (-1: none read). Reset by `seekTo`.
    struct Reading {
        int64_t jumpOffset = 0;
        int64_t lastTime = AV_NOPTS_VALUE;
        std::vector<double> streamReadEnd;
    };
    enum class Read { Packet, End, Failed };

    TranscodeSource();
    ~TranscodeSource();
    TranscodeSource(TranscodeSource&&) noexcept;
    TranscodeSource& operator=(TranscodeSource&&) = delete; // the old context must go before its disc

    // Opens the file (or DVD title), reads its streams and finds the requested ones. `interrupt`
    // (its cancel flag among others) stays attached to every demuxer of this source.
    bool open(const Request& request, QuestrelFF::InterruptState* interrupt, QString* error);
    // Seconds of the whole source: the request's, else the container's; 0 when neither knows.
    double length() const;

    const QString& path() const { return m_path; }
    QString fileName() const;
    AVFormatContext* context() const { return m_context.get(); }
    const AVStream* stream(int index) const { return m_context->streams[index]; }
    const QVDvdTitleStream* disc() const { return m_disc.get(); }
    int videoIndex() const { return m_videoIndex; }
    const std::vector<int>& audioIndexes() const { return m_audioIndexes; }
    int64_t startTime() const { return m_startTime; } // AV_TIME_BASE units

    // Places reading at `start` (source seconds): a seek, or for a file that cannot seek, reading
    // on from where it is, the source opened anew when `start` lies before what was read.
    bool seekTo(double start, Reading* reading, QString* error);
    // The next packet into `packet`, timestamp jumps closed up and how far each stream was read
    // noted in `reading`. End at the end of the data; Failed with a sentence in `error`, or none
    // when cancelled.
    Read read(Reading& reading, AVPacket* packet, QString* error);
    // At the end of the data of a stretch from `start` to `end`: when every stream of `streams`
    // ends well before it, the file was cut short (an interrupted download or copy) and the
    // stretch ends there for picture and sound alike, instead of being filled to the length the
    // file claims. Else `end`.
    double dataEnd(const Reading& reading, double start, double end, const std::vector<int>& streams) const;

    // Where a stream id points: AVStream::id when the container numbers its streams, else the
    // index; -1 the best stream of that kind.
    static int streamIndexForId(AVFormatContext* context, int id, AVMediaType type);

private:
    void closeTimestampJump(Reading& reading, AVPacket* packet) const;
    bool reopen(QString* error);
    bool cancelled() const;

    QString m_path;
    int m_dvdTitle = -1;
    double m_length = 0.0;
    QuestrelFF::InterruptState* m_interrupt = nullptr;
    std::unique_ptr<QVDvdTitleStream> m_disc; // a DVD title's bytes; outlives the context reading them
    QuestrelFF::FormatContext m_context;
    int m_videoIndex = -1;
    std::vector<int> m_audioIndexes; // one per requested track
    int64_t m_startTime = 0;
    bool m_readAnything = false;
    double m_readTo = 0.0; // source seconds where the packets read so far end
};
