#pragma once

#include <QString>

#include <cstdint>

// The encoder record of one output. A value type: copies are snapshots, a default record is all
// zero (no format applied). Bit rates are in bits per second.

// Bits of EncAutoFlag: which output values follow the source.
inline constexpr uint32_t kEncAutoSize = 2;
inline constexpr uint32_t kEncAutoFrameRate = 4;
inline constexpr uint32_t kEncAutoVbr = 8;
inline constexpr uint32_t kEncAutoSampleRate = 16;
inline constexpr uint32_t kEncAutoChannels = 32;
inline constexpr uint32_t kEncAutoAbr = 64;

struct tagH264Settings {
    int32_t profile = 0; // 0 automatic, 66 baseline, 77 main, 100 high
    int32_t level = 0;   // 0 automatic, else 30, 31, 40, 41, 42, 50, 51
    int32_t reserved3 = 0;
    int32_t reserved4 = 0;
    int32_t vrDegrees = 0; // 0 or 360; only for headsets that read it from the stream
    int32_t vrStereo = 0;  // 0 none, 1 left-right, 2 top-bottom

    bool operator==(const tagH264Settings&) const = default;
};

struct tagVideoEncParam {
    uint32_t fourCC = 0;
    int32_t width = 0;
    int32_t height = 0;
    double frameRate = 0.0;
    int32_t bitRate = 0;
    int32_t bKeepSourceRate = 0; // with sourceBitRate: estimate as a mix of both rates
    int32_t sourceBitRate = 0;
    int32_t editField8 = 0; // 1 (with editField9 0) is required for a lossless copy
    int32_t editField9 = 0;
    int32_t reserved10 = 0;
    int32_t reserved11 = 0;
    // Owned by the item: kept across format changes together with editField8 and editField9.
    int32_t editField12 = 0;
    int32_t editField13 = 0;
    int32_t editField14 = 0;
    int32_t editField15 = 0;
    tagH264Settings h264;
    int32_t compressionTarget = 0; // 1 when the compressor asked for a target size

    bool operator==(const tagVideoEncParam&) const = default;
};

struct tagAudioEncParam {
    uint32_t fourCC = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0; // 1, 2 or 6
    int32_t bitRate = 0;
    int32_t bKeepSourceRate = 0;
    int32_t sourceBitRate = 0;

    bool operator==(const tagAudioEncParam&) const = default;
};

// Tags written into the output when metadata is kept.
struct MetaDataInfo {
    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    QString genre;
    QString comment;
    QString year;

    bool operator==(const MetaDataInfo&) const = default;
};

struct tagEncodeParamEx {
    tagVideoEncParam video;
    tagAudioEncParam audio;
    uint32_t containerFourCC = 0;
    int32_t VideoDisable = 0; // 0 on; any other value turns the part off
    int32_t AudioDisable = 0; // 0 on; any other value turns the part off
    int32_t bUse2Dto3D = 0;
    int32_t type2Dto3D = 0; // 0 side by side, 1 top-bottom, 2 red-cyan
    int32_t offset2Dto3D = 0;
    uint32_t EncAutoFlag = 0; // kEncAuto* bits
    MetaDataInfo metaData;

    bool operator==(const tagEncodeParamEx&) const = default;
};
