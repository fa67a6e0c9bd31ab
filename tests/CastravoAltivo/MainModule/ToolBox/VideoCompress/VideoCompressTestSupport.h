#pragma once

#include "Velmora/IM_ConvertTask.h"

#include <QString>

#include <cstdint>
#include <memory>

class IM_MediaItem;

// What the compressor tests share: items whose sizes come from their stream rates, a task that
// the test drives by hand, and media files made with lavfi.
namespace VideoCompressTestSupport {

// A disc image of `seconds` whose size is seconds × rate ÷ 8 × 0.7 bytes, MP4 output at the
// given output audio rate.
std::shared_ptr<IM_MediaItem> discImageItem(double seconds, int64_t videoBitRate, int32_t outputAudioBitRate = 128000);

// A conversion task whose state and progress the test sets; it records what it was asked.
class ScriptedTask : public IM_ConvertTask {
public:
    ScriptedTask(std::shared_ptr<IM_MediaItem> item, QString outputFile)
        : m_item(std::move(item)), m_outputFile(std::move(outputFile))
    {
    }
    ConvertTaskState state() const override { return m_state; }
    int32_t progressPercent() const override { return m_percent; }
    uint64_t tmRemain() const override { return 0; }
    QString outputFile() const override { return m_outputFile; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_item; }
    void start() override
    {
        ++started;
        m_state = ConvertTaskStateWaiting;
    }
    void pause() override
    {
        ++paused;
        m_state = m_state == ConvertTaskStateWaiting ? ConvertTaskStatePausedWaiting : ConvertTaskStatePaused;
    }
    void resume() override
    {
        ++resumed;
        m_state = m_state == ConvertTaskStatePausedWaiting ? ConvertTaskStateWaiting : ConvertTaskStateConverting;
    }
    void cancel() override
    {
        ++cancelled;
        m_state = ConvertTaskStateCancelled;
    }
    void syncCancel() override { cancel(); }

    void setState(ConvertTaskState state) { m_state = state; }
    void setPercent(int32_t percent) { m_percent = percent; }

    int started = 0;
    int paused = 0;
    int resumed = 0;
    int cancelled = 0;

private:
    std::shared_ptr<IM_MediaItem> m_item;
    QString m_outputFile;
    ConvertTaskState m_state = ConvertTaskStateNotStarted;
    int32_t m_percent = 0;
};

// 10 s of hard-to-compress 640×360 video (test pattern with moving noise) at 2 Mbit/s with AAC
// sound, in MP4; made once per run. Empty when ffmpeg failed.
QString noisyClip();

} // namespace VideoCompressTestSupport
