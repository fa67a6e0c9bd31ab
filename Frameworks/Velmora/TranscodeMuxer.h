#pragma once

#include "Velmora/ConvertJob.h"
#include "Velmora/TranscodeOutput.h"

#include <QByteArray>

#include <vector>

struct AVOutputFormat;
struct AVPacket;
struct AVStream;
class TranscodeSource;
struct TranscodeRun;

// The output file of a run: its format context made from the job's muxer, the tags, chapters,
// spherical data and artwork that go in with the header, the temporary file written through the
// write-behind, packets interleaved into it, and the one finish. A failure is a sentence in the
// run; the file is removed unless the run kept it. Worker thread only.
class TranscodeMuxer {
public:
    explicit TranscodeMuxer(TranscodeRun& run) : m_run(run) {}

    // The context for the job's muxer, streams still to be added.
    bool create();
    AVFormatContext* context() const { return m_output.context; }
    const AVOutputFormat* format() const { return m_format; }
    // Encoders must put their headers in the container's stream headers.
    bool wantsGlobalHeader() const;

    // Before the header, once every stream is added.
    void addVrSideData(AVStream* video);
    void addMetadataAndChapters(const std::vector<TranscodeSource>& sources,
                                const std::vector<std::vector<ConvertJobSection>>& sections);
    bool addArtwork();
    // Opens the temporary file and writes the header (and an attached picture).
    bool writeHeader();

    // One packet into the output, interleaved; the packet is left blank.
    bool write(AVPacket* packet);
    // Trailer, flush and close; the file stays only once `keep` is called.
    bool finish();
    void keep() { m_output.keep = true; }

private:
    TranscodeRun& m_run;
    const AVOutputFormat* m_format = nullptr;
    TranscodeOutput m_output;
    QByteArray m_artwork;
    AVStream* m_artworkStream = nullptr;
};
