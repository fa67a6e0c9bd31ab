#pragma once

#include "Questrel/FFmpegHandles.h"
#include "Questrel/TranscodeDecoder.h"
#include "Questrel/TranscodeFilterChain.h"

#include <QString>

#include <cstdint>
#include <functional>

class TranscodeMuxer;
struct TranscodeLaneSection;
struct TranscodeRun;
struct TranscodeSection;

// One output stream and what feeds it: a decoder, the section's filter chain and the encoder, or
// the source's packets copied as they are; or, for a stream the source lacks, black or silence.
// Frames leave the chain rebased to output time. What it holds for a section lives in the
// section (TranscodeLaneSection); what it holds for a source is reset by `endSource`. A failure
// is a sentence in the run. Worker thread only.
class TranscodeLane {
public:
    TranscodeLane(TranscodeRun& run, TranscodeMuxer& muxer, size_t position);
    TranscodeLane(const TranscodeLane&) = delete;
    TranscodeLane& operator=(const TranscodeLane&) = delete;

    // Run-wide, set when the lane is made.
    bool video = false;
    AVStream* stream = nullptr;
    QuestrelFF::CodecContext encoder; // null when packets are copied
    bool copy = false;
    bool replacement = false;                        // fed by the replacement sound for the whole output
    AVRational rate{25, 1};                          // video: the output's frame rate
    QString pixelFormat = QStringLiteral("yuv420p"); // video: what the encoder takes
    std::function<void()> muxed;                     // after each packet written (progress)
    double written = 0.0;                            // output seconds muxed
    double fed = 0.0;                                // output seconds handed to the encoder or muxer

    // Per source.
    int inputIndex = -1;      // stream of the current source; -1: generated
    TranscodeDecoder decoder; // closed for copied and generated lanes

    size_t position() const { return m_position; }
    bool allocate();
    // Whether the lane needs no more packets of the section.
    bool finished(const TranscodeSection& section) const;
    // At the section's start: a generated lane builds its black or silence.
    bool startSection(TranscodeSection& section);
    // One packet of its stream (copied packets are emptied by the muxer), or null to drain the
    // decoder at the section's end.
    bool take(TranscodeSection& section, AVPacket* packet);
    // The section's end: the rest of the decoder, the held pictures and the chain to its end.
    bool endSection(TranscodeSection& section);
    // Frames out of the section's chain until it wants input, ends, or the lane has been fed up to
    // `until` output seconds.
    bool drain(TranscodeSection& section, double until);
    // The same for the replacement sound's one chain over the whole output.
    bool drainWhole(TranscodeLaneSection& whole, double until);
    // The decoder and the copy shift belong to one source.
    void endSource();
    // The end of the output: what the encoder (and the feeder cutting sound into its frames) holds.
    bool flush();
    // Held pictures the demuxer has read far enough past (all of them with `all`), each with the
    // subtitles shown at its time, into the chain.
    bool releaseHeldFrames(TranscodeSection& section, bool all);

private:
    bool decode(TranscodeSection& section, const AVPacket* packet);
    bool buildChain(TranscodeSection& section, const AVStream* input);
    bool buildGenerated(TranscodeLaneSection& state, double seconds);
    bool holdForSubtitles(TranscodeSection& section, const AVStream* input);
    bool drainAfterPush(TranscodeSection& section, int pushed);
    bool drainChain(TranscodeLaneSection& state, double base, double length, double start, double until);
    bool copyPacket(TranscodeSection& section, AVPacket* packet);
    bool feedAudio(AVFrame* frame);
    bool fillGap(int64_t samples);
    bool encode(const AVFrame* frame);
    bool mux(AVPacket* packet);
    int fixedFrameSize() const;

    TranscodeRun& m_run;
    TranscodeMuxer& m_muxer;
    size_t m_position = 0;
    int64_t m_nextPts = AV_NOPTS_VALUE; // encoder time base: audio the next sample, video the last pts
    int64_t m_lastDts = AV_NOPTS_VALUE; // copied packets, stream time base
    int64_t m_copyShift = 0;
    bool m_shiftChosen = false;
    TranscodeFilterChain m_feeder; // whole frames for the encoder, across sections
    // Reused for every frame and packet.
    QuestrelFF::Frame m_frame;
    QuestrelFF::Frame m_filtered;
    QuestrelFF::Frame m_hwFrame;
    QuestrelFF::Frame m_feederFrame;
    QuestrelFF::Packet m_encoded;
};
