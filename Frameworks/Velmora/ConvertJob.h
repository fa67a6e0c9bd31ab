#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QString>

#include <utility>
#include <vector>

// One kept stretch of a source, in seconds from the source's first timestamp (the pipeline
// subtracts the file's start time before frames reach a filter). The filters were built from the
// item's edits when the job was taken; they see source time and include the cut, so the pipeline
// only rebases what leaves them.
struct ConvertJobSection {
    double start = 0.0;
    double end = 0.0;    // > start
    QString videoFilter; // libavfilter chain for the picture; empty: "null"
    QString audioFilter; // libavfilter chain for every audio track of the output; empty: "anull"

    double length() const { return end - start; }
};

// A picture laid over the edited video: a watermark, drawn at start into a PNG with its opacity in
// the alpha channel.
struct ConvertJobOverlay {
    QString imagePath;
    int x = 0; // output pixels, top left
    int y = 0;
};

// A subtitle track carried into the output as a stream of its own.
struct ConvertJobSubtitle {
    QString path;      // the source, or an external subtitle file
    int streamId = -1; // by the probe's rule; -1: the file's first subtitle stream
    QString language;  // ISO 639 code or empty
};

// One input of the job: the item itself, or one child of a merged item.
struct ConvertJobSource {
    QString path;      // a file, or the disc a DVD title is read from
    int dvdTitle = -1; // > 0: that title of the disc at `path`, read as MPEG-PS; -1: a file
    // Seconds from the source's start where chapters begin, for sources whose demuxer gives none
    // (DVD titles); ascending.
    std::vector<double> chapterStarts;
    int videoStreamId =
        -1; // by the probe's rule (AVStream::id where the container numbers streams, else the index); -1: best
    std::vector<int> audioStreamIds;         // one output track each, in this order; empty: the best audio stream
    double length = 0.0;                     // seconds of the whole source; 0: unknown
    std::vector<ConvertJobSection> sections; // output order; never empty in a built job
    std::vector<ConvertJobOverlay> overlays;
    std::vector<ConvertJobSubtitle> keptSubtitles; // output subtitle streams
    // A bitmap subtitle stream of the source (DVD, PGS) to lay over the edited picture; -1: none.
    // Text subtitles to burn in are part of the sections' video filters instead.
    int burnSubtitleStreamId = -1;
    // Packets are copied instead of encoded. Only set when no edit applies to that part and the
    // only section is the whole source.
    bool copyVideo = false;
    bool copyAudio = false;
};

// Everything a conversion needs, taken from the item once at start so later edits do not reach a
// running task, and plain enough to hand to a worker process as it is.
struct ConvertJob {
    std::vector<ConvertJobSource> sources; // a merged item gives its children in order
    QString outputFile;                    // where the task puts the finished file
    QString temporaryFile;                 // where the pipeline writes; its runner renames it into place
    QString muxer;                         // FFmpeg muxer name
    QString videoEncoder;                  // FFmpeg encoder names; empty: no such part in the output
    QString audioEncoder;
    QString subtitleEncoder;      // for kept text subtitles ("mov_text", "ass", "srt"); empty: none kept
    tagEncodeParamEx encodeParam; // sizes, rates and bit rates of the output
    QString videoCodecTag;        // four characters set on the output's video stream; empty: the muxer's own
    QString pixelFormat;          // empty: the encoder's own choice

    QString replacementAudioPath;   // replaces every source track; read from 0, padded with silence
    QString replacementAudioFilter; // e.g. volume; empty: none

    std::vector<std::pair<QString, QString>> metadata; // container tags, in order
    QString artworkPath;                               // attached picture (MP4, M4A, MP3) or attachment (Matroska)
    bool writeChapters = false;                        // source chapters mapped through the sections
    bool fastStart = false;                            // moov before the media data
    bool keepFields = false;      // the picture is neither deinterlaced nor resized: an interlaced source stays so
    int vrDegrees = 0;            // 360 or 180 adds spherical side data
    int vrStereo = 0;             // 0 none, 1 left-right, 2 top-bottom
    bool exportSubtitles = false; // text tracks also written as .srt beside the output
    bool accelerate = false;      // try VAAPI, fall back to software
    int threads = 0;              // threads the encoder may run, lookahead counted; 0: its default
    // A private folder of the job (watermark pictures); removed with ConvertJobBuilder::discard when
    // the task ends. Empty: none.
    QString temporaryFolder;
};
