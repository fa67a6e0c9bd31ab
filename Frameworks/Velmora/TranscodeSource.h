#pragma once

#include "Questrel/FFmpegHandles.h"
#include "Velmora/ConvertJob.h"

#include <QString>

#include <memory>
#include <vector>

class QVDvdTitleStream;
struct TranscodeRun;
struct TranscodeSection;

// One input file of the job, open for the whole run: its demuxer, the streams the job reads, and
// the reading of each section (seek or reopen, packets, the end of its data). Every failure is a
// sentence in the run. Worker thread only.
class TranscodeSource {
public:
    enum class Read { Packet, End, Failed };

    TranscodeSource();
    ~TranscodeSource();
    TranscodeSource(TranscodeSource&&) noexcept;
    TranscodeSource& operator=(TranscodeSource&&) = delete; // the old context must go before its disc

    // Opens the file (or DVD title) of `job`, reads its streams and finds the requested ones.
    bool open(const ConvertJobSource& job, TranscodeRun& run);
    // The sections in output order; a source without any is converted whole.
    bool sections(std::vector<ConvertJobSection>* sections, TranscodeRun& run) const;

    const ConvertJobSource& job() const { return *m_job; }
    QString fileName() const;
    AVFormatContext* context() const { return m_context.get(); }
    const AVStream* stream(int index) const { return m_context->streams[index]; }
    const QVDvdTitleStream* disc() const { return m_disc.get(); }
    int videoIndex() const { return m_videoIndex; }
    const std::vector<int>& audioIndexes() const { return m_audioIndexes; }
    int64_t startTime() const { return m_startTime; } // AV_TIME_BASE units

    // Places reading at `section`'s start: a seek, or for a file that cannot seek, reading on from
    // where it is, the source opened anew when the section starts before what was read.
    bool seekTo(TranscodeSection& section, TranscodeRun& run);
    // The next packet into `packet`, timestamp jumps closed up and how far each stream was read
    // noted in `section`. End at the end of the data, Failed with the sentence in `run` (or when
    // cancelled).
    Read read(TranscodeSection& section, AVPacket* packet, TranscodeRun& run);
    // At the end of the data, where `section` ends: when every stream of `streams` ends well before
    // it, the file was cut short (an interrupted download or copy) and the section ends there for
    // picture and sound alike, instead of being filled to the length the file claims.
    double dataEnd(const TranscodeSection& section, const std::vector<int>& streams) const;

    // Where a stream id of the job points: AVStream::id when the container numbers its streams,
    // else the index; -1 the best stream of that kind.
    static int streamIndexForId(AVFormatContext* context, int id, AVMediaType type);

private:
    void closeTimestampJump(TranscodeSection& section, AVPacket* packet) const;
    bool reopen(TranscodeRun& run);

    const ConvertJobSource* m_job = nullptr;
    std::unique_ptr<QVDvdTitleStream> m_disc; // a DVD title's bytes; outlives the context reading them
    QuestrelFF::FormatContext m_context;
    int m_videoIndex = -1;
    std::vector<int> m_audioIndexes; // one per requested track
    int64_t m_startTime = 0;
    bool m_readAnything = false;
    double m_readTo = 0.0; // source seconds where the packets read so far end
};
