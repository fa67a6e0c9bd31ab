#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class FormatCatalogue;
class IM_MediaItem;

// Decides which parts of a source can be copied into the output without re-encoding. A part is
// copyable when its source codec is one of the format's encoders, the container takes it, the
// record asks for the source's own picture (or sound) and the device, when `hardware` names one,
// plays it. With `useAutoMatchfourCC` a copyable part of the record is rewritten to the source's
// values. The answer's low byte is 1 when the video can be copied, 0x100 is set when the audio can.
// Never copied: video in MP4 with AC-3 sound; 5.1 sound for the first Apple TV models, whose
// record then asks for E-AC-3. No I/O; any thread.
class IM_ReadLossParams {
public:
    // With a null catalogue the instance asks the shared format manager at every call.
    explicit IM_ReadLossParams(std::shared_ptr<const FormatCatalogue> catalogue = nullptr);

    static IM_ReadLossParams& defaultReadLossParams();

    uint16_t checkLossLessOutPutParams(tagEncodeParamEx* param, const QList<uint32_t>& audioEncList,
                                       const QList<uint32_t>& videoEncList, const QString& hardware,
                                       const IM_MediaItem* sourceFileMediaInfo, bool useAutoMatchfourCC) const;

    // The audio FourCC a device needs for this source whatever the record asks for (E-AC-3 for 5.1
    // sound on the first Apple TV models); 0 when the record's own encoder will do.
    static uint32_t deviceAudioFourCC(const QString& hardware, const IM_MediaItem* sourceFileMediaInfo);

private:
    std::shared_ptr<const FormatCatalogue> catalogue() const;

    std::shared_ptr<const FormatCatalogue> m_catalogue;
};
