#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// The streams of one program, as the probe found them. Stream `ID` is the container's stream id
// where the container numbers its streams (MPEG-PS/TS, DVD), else the stream index; the engine
// maps ids back by the same rule. FourCCs are canonical codec codes (QVCodecTable).

struct VideoSrcInfo {
    int32_t width = 0;
    int32_t height = 0;
    double fps = 0.0;
    bool operator==(const VideoSrcInfo&) const = default;
};

struct AudioInfo {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    bool operator==(const AudioInfo&) const = default;
};

struct VideoStreamInfo {
    int32_t ID = 0;
    uint32_t fourCC = 0;
    int64_t bitRate = 0;       // bits per second; 0 unknown
    VideoSrcInfo videoSrcInfo; // the coded size and frame rate
    int32_t displayWidth = 0;  // rotation and pixel aspect applied, even; 0 when unknown
    int32_t displayHeight = 0;
    int32_t rotate = 0; // clockwise degrees the picture is shown turned: 0, 90, 180, 270

    int32_t GetSrcRotate() const { return rotate; }
};

struct AudioStreamInfo {
    int32_t ID = 0;
    uint32_t fourCC = 0;
    int64_t bitRate = 0;
    AudioInfo audioInfo;
    QString language; // ISO 639 code as tagged; empty when untagged
    QString title;
};

struct SubPicStreamInfo {
    int32_t ID = 0;
    uint32_t fourCC = 0;
    QString streamName;
    QString languageDesc; // ISO 639 code as tagged
    QString streamDescription;
};

// An ordered list of stream infos; itemAtIndex answers null past the end.
template <class Info> class StreamInfoList {
public:
    size_t count() const { return m_items.size(); }
    const Info* itemAtIndex(size_t index) const { return index < m_items.size() ? &m_items[index] : nullptr; }
    void append(Info info) { m_items.push_back(std::move(info)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Info> m_items;
};
