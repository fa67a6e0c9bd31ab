/*
 * Resolves a codec's encoder once per shared lookup, which must be set up after `ffmpeg` is
 * filled; without a lookup the answer is empty.
 */
#include "Velmora/FormatCodecInfo.h"

#include "Velmora/VelmoraEncoders.h"

void FormatCodecInfo::lookUpEncoderOnFirstUse()
{
    m_encoderLookup = std::make_shared<EncoderLookup>();
    m_encoderLookup->candidates = ffmpeg;
}

QString FormatCodecInfo::availableEncoder() const
{
    if (!m_encoderLookup) {
        return {};
    }
    EncoderLookup& lookup = *m_encoderLookup;
    std::call_once(lookup.done, [&lookup] { lookup.found = VelmoraEncoders::firstAvailable(lookup.candidates); });
    return lookup.found;
}
