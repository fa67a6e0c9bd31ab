#pragma once

#include "Questrel/FFmpegHandles.h"
#include "Velmora/ConvertJob.h"
#include "Velmora/TranscodeOutput.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TranscodeMuxer;
class TranscodeSource;
struct TranscodeRun;
struct TranscodeSection;

// The text subtitle tracks of a run: kept as streams of the output (merged sources fill them by
// position in the first source's list), exported as SubRip files beside the output, or both.
// Exports are written under temporary names and put in place only by `place` at the end of a
// complete run; an existing file is never replaced. A failure is a sentence in the run. Worker
// thread only.
class TranscodeSubtitles {
public:
    TranscodeSubtitles(TranscodeRun& run, TranscodeMuxer& muxer, const std::vector<TranscodeSource>& sources);
    ~TranscodeSubtitles();

    // Before the output's header: the kept streams, then the exported files with their headers.
    bool add();
    // At each source's start: where each track is read and its decoder.
    bool openDecoders(size_t sourceIndex);
    // Whether the source's demuxer must keep stream `index` for a track.
    bool uses(int index) const;
    // A packet of the source's demuxer, of any stream.
    bool take(TranscodeSection& section, AVPacket* packet);
    // Subtitle files of their own are read whole for each section (they are small).
    bool readExternal(TranscodeSection& section, AVPacket* packet);
    // The end of a complete run: the exports' trailers, then each moved to its name and kept.
    bool finish();
    bool place();

private:
    struct Track;

    int subtitleInput(size_t sourceIndex, const ConvertJobSubtitle& entry, QuestrelFF::FormatContext* external);
    const AVStream* inputStream(const Track& track, size_t sourceIndex) const;
    QuestrelFF::CodecContext openEncoder(const char* name, const QByteArray& header, bool globalHeader);
    bool takePacket(Track& track, TranscodeSection& section, AVPacket* packet);
    bool encode(AVCodecContext* encoder, const AVSubtitle* subtitle, AVFormatContext* output, AVStream* stream,
                int64_t startMs, int64_t lengthMs);
    QStringList jobPaths() const;
    QString freeExportName(const QString& stem) const;
    bool placeExport(Track& track);

    TranscodeRun& m_run;
    TranscodeMuxer& m_muxer;
    const std::vector<TranscodeSource>& m_sources;
    std::vector<std::unique_ptr<Track>> m_tracks;
    std::vector<uint8_t> m_buffer; // one encoded subtitle
    QStringList m_exportNames;     // export names given out or found taken
};
