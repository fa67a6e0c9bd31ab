#pragma once

#include "Questrel/FFmpegHandles.h"
#include "Questrel/TranscodeDecoder.h"
#include "Velmora/TranscodeSection.h"

#include <cstdint>

class TranscodeLane;
struct TranscodeRun;

// The sound that replaces every source track: its own file, decoded from its start into one chain
// over the whole output, padded with silence to the output's length. A failure is a sentence in
// the run. Worker thread only.
class TranscodeReplacementSound {
public:
    explicit TranscodeReplacementSound(TranscodeRun& run) : m_run(run) {}

    // Opens the job's replacement sound file when the job has one and the output has sound.
    bool open();
    bool isOpen() const { return m_context != nullptr; }
    const AVStream* stream() const { return m_context->streams[m_index]; }
    // Feeds `lane` up to `until` output seconds of `total`.
    bool pump(TranscodeLane& lane, double until, double total);

private:
    bool start();

    TranscodeRun& m_run;
    QuestrelFF::FormatContext m_context;
    int m_index = -1;
    TranscodeDecoder m_decoder;
    bool m_ended = false;         // demuxer and decoder drained
    TranscodeLaneSection m_whole; // the one chain, for the whole output
    QuestrelFF::Packet m_packet;
    QuestrelFF::Frame m_frame;
};
