#pragma once

#include "Questrel/tagEffectData.h"
#include "Questrel/tagEncodeParamEx.h"
#include "Questrel/tagRECT.h"
#include "Questrel/tagRotationData.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// One audio track of the source as the track choosers see it.
struct tagAudioTrackEntry {
    int32_t streamID = 0;
    QString language; // at most kMaxLanguageLength characters
    uint8_t selected = 0;

    bool operator==(const tagAudioTrackEntry&) const = default;
};

// One subtitle track (embedded, or the track of an external file).
struct tagSubtitleTrackEntry {
    int32_t programID = 0;
    int32_t streamID = 0;
    uint32_t fourCC = 0; // canonical codec code (QVCodecTable)
    QString language;    // at most kMaxLanguageLength characters
    uint8_t keep = 0;    // 1 keeps the track in the output

    bool operator==(const tagSubtitleTrackEntry&) const = default;
};

struct tagExternalSubtitleEntry {
    QString path;              // at most kMaxPathLength characters
    QString characterEncoding; // IANA name the text is read in
    tagSubtitleTrackEntry track;

    bool operator==(const tagExternalSubtitleEntry&) const = default;
};

// The probe-and-settings record of one media item. A value type: a default record is the empty
// record that a disc path or a copy starts from (sizes 0, no tracks, keep-own-sound on, crop
// empty). The prober fills it; the edit panes, the format selector and the item change it in place.
struct tagMediaInfo {
    static constexpr int kMaxLanguageLength = 9;
    static constexpr int kMaxPathLength = 1023;

    QString path;

    // The picture as displayed: rotation and pixel aspect applied, even sizes.
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    double srcFrameRate = 0.0;
    // The picture as coded.
    int32_t storedWidth = 0;
    int32_t storedHeight = 0;
    double storedFrameRate = 0.0;

    int32_t videoStreamCount = 0;
    int32_t selectedVideoStreamID = -1;
    int32_t selectedAudioStreamID = -1;
    int32_t audioSampleRate = 0;
    int32_t audioChannels = 0;

    tagEncodeParamEx encodeParam;
    // The output picture size the list settled for this item; 0 when not known.
    int32_t dstWidth = 0;
    int32_t dstHeight = 0;

    int32_t vrDegrees = 0; // 0 or 360
    int32_t vrStereo = 0;  // 0 none, 1 left-right, 2 top-bottom

    tagRECT crop;
    tagEffectData effect;
    tagRotationData rotation;

    uint8_t bVideoCopied = 0;
    uint8_t bAudioCopied = 0;
    uint8_t bEstimateFromSource = 0; // cleared together with the two copy flags
    uint8_t bMultiTrack = 0;         // several audio tracks go out; vetoes stream copy

    int32_t selectedSubtitleID = -1;

    std::vector<tagAudioTrackEntry> audioTracks;
    std::vector<tagSubtitleTrackEntry> subtitleTracks;
    std::vector<tagExternalSubtitleEntry> externalSubtitles;

    uint8_t keepOwnSound = 1; // non-zero keeps the source's sound
    QString replacementAudioPath;

    // The item-owned video fields (editField8, 9, 12 to 15) saved around a format change.
    std::array<int32_t, 6> savedVideoFields{};

    bool operator==(const tagMediaInfo&) const = default;

    static bool isValidLanguage(const QString& language) { return language.size() <= kMaxLanguageLength; }
    static bool isValidPath(const QString& path) { return path.size() <= kMaxPathLength; }
};
