#pragma once

#include "MainModule/Edit/Trim/Timeline/Model/CommonClip.h"

#include <QList>

#include <cstdint>
#include <memory>

class IM_WaveformPlot;

// A clip of an audio-only item; its outline comes from the waveform source it shares with its
// track. GUI thread.
class AudioClip : public CommonClip {
public:
    AudioClip(std::shared_ptr<IM_MediaItem> mediaItem, std::shared_ptr<TrimSection> section,
              std::shared_ptr<IM_WaveformPlot> waveformPlot);

    const std::shared_ptr<IM_WaveformPlot>& waveformPlot() const { return m_waveformPlot; }
    // The peaks (0-255, one per 10 ms of source) from `startMs` to `endMs`; empty until decoded.
    QList<int> audioSampleDataFromStartTime(int32_t startMs, int32_t endMs) const;

    std::shared_ptr<CommonClip> copy() const override;

private:
    std::shared_ptr<IM_WaveformPlot> m_waveformPlot;
};
