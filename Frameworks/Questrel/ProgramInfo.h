#pragma once

#include "Questrel/StreamInfo.h"

#include <cstdint>
#include <vector>

// One program of a source: the whole file, or one title of a disc.
struct ProgramInfo {
    int32_t ID = 0;                    // disc title number; 0 for files
    double mediaLength = 0.0;          // seconds
    double begin = 0.0;                // seconds from the start of the source
    int64_t bitrate = 0;               // bits per second; 0 unknown
    int32_t bestAudioStreamID = -1;    // the stream a player would choose; -1 none
    std::vector<double> chapterStarts; // seconds from the program's start, ascending
    StreamInfoList<VideoStreamInfo> videoStreamInfos;
    StreamInfoList<AudioStreamInfo> audioStreamInfos;
    StreamInfoList<SubPicStreamInfo> subPicStreamInfos;
};
