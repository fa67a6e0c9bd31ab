/*
 * Gives an audio clip its outline by reading peaks from the waveform source, which a clip and its
 * copies share while each copy gets its own section.
 */
#include "AudioClip.h"

#include "Lumivar/IM_WaveformPlot.h"
#include "Questrel/TrimSection.h"

#include <utility>

AudioClip::AudioClip(std::shared_ptr<IM_MediaItem> mediaItem, std::shared_ptr<TrimSection> section,
                     std::shared_ptr<IM_WaveformPlot> waveformPlot)
    : CommonClip(std::move(mediaItem), std::move(section)), m_waveformPlot(std::move(waveformPlot))
{
}

QList<int> AudioClip::audioSampleDataFromStartTime(int32_t startMs, int32_t endMs) const
{
    QList<int> samples;
    if (!m_waveformPlot) {
        return samples;
    }
    const QByteArray bytes = m_waveformPlot->getAudioSampleData(startMs / 1000.0, endMs / 1000.0);
    samples.reserve(bytes.size());
    for (const char byte : bytes) {
        // Plain char may be signed, so the byte goes through uint8_t first: 0xC8 must come out as
        // 200, not -56.
        samples.append(int(uint8_t(byte)));
    }
    return samples;
}

std::shared_ptr<CommonClip> AudioClip::copy() const
{
    auto clip =
        std::make_shared<AudioClip>(mediaItem(), trimSection() ? trimSection()->copy() : nullptr, m_waveformPlot);
    copyFieldsInto(*clip);
    return clip;
}
