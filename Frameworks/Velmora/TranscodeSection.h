#pragma once

#include "Questrel/FFmpegHandles.h"
#include "Questrel/TranscodeFilterChain.h"
#include "Questrel/TranscodeSource.h"
#include "Velmora/ConvertJob.h"

#include <cstdint>
#include <deque>
#include <vector>

class TranscodeBitmapSubtitles;

// What one output stream holds for one section: its filter chain and how far its input got.
struct TranscodeLaneSection {
    TranscodeFilterChain chain;
    bool inputDone = false;                   // no more frames of the section go into the chain
    int64_t pushedEnd = AV_NOPTS_VALUE;       // input time base: where the frames pushed so far end
    int64_t sectionEnd = 0;                   // input time base
    double origin = -1.0;                     // source seconds that output time `base` stands for; < 0: not yet known
    std::deque<QuestrelFF::Frame> heldFrames; // decoded pictures waiting for their subtitles
    const AVStream* heldStream = nullptr;
};

// One section being converted: made by the pipeline when the section starts and gone when it
// ends, so no stage keeps anything of it. Stages take it by reference; worker thread only.
struct TranscodeSection {
    TranscodeSection(TranscodeSource& source, size_t sourceIndex, const ConvertJobSection& wanted, double base,
                     size_t lanes)
        : source(source), sourceIndex(sourceIndex), current(wanted), base(base), lanes(lanes)
    {
    }
    TranscodeSection(const TranscodeSection&) = delete;
    TranscodeSection& operator=(const TranscodeSection&) = delete;

    TranscodeSource& source;
    size_t sourceIndex = 0;
    ConvertJobSection current; // its end moves to where the data ends when the file was cut short
    double base = 0.0;         // output seconds where the section starts
    std::vector<TranscodeFilterChain::Overlay> overlays;
    TranscodeBitmapSubtitles* burnIn = nullptr; // the source's bitmap subtitles to burn in
    double subtitleLead = 0.0;                  // seconds the demuxer reads past a held picture before it is released
    std::vector<TranscodeLaneSection> lanes;    // by the lane's position in the output
    TranscodeSource::Reading reading;
};
