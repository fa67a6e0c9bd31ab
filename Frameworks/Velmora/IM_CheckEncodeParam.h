#pragma once

#include "Questrel/tagEncodeParamEx.h"

#include <cstdint>
#include <memory>

class FormatCatalogue;

// Fits an encoder record to what its encoders take: even sizes in the encoder's range (or its
// fixed sizes), frame rates from the encoder's list, sample rates and channel layouts the encoder
// supports, bit rates in range. The answer's low byte is 1 when the video part is valid, 0x100 is
// set when the audio part is; a part whose encoder is missing is invalid. A part turned off is
// valid. No I/O; any thread.
class IM_CheckEncodeParam {
public:
    // With a null catalogue the instance asks the shared format manager at every call.
    explicit IM_CheckEncodeParam(std::shared_ptr<const FormatCatalogue> catalogue = nullptr);

    static IM_CheckEncodeParam& defaultCheckEncodeParam();

    uint16_t checkInputParamforUserInputParamEX(tagEncodeParamEx* param) const;

private:
    std::shared_ptr<const FormatCatalogue> catalogue() const;

    std::shared_ptr<const FormatCatalogue> m_catalogue;
};
