/*
 * Fills the automatic fields of an item's encoder record with the source's values, then lets the
 * parameter rules fit them. The adjusting call builds a copy of the record from the mask and
 * passes it to the rules with the format's key and the source codec texts. The item's record and
 * media info are dereferenced directly, so both must exist.
 */
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"

#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/ConverterNumbers.h"
#include "DataModule/Converter/Model/External/ParameterRules.h"

#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MediaItemExtended {

namespace {

int32_t bitRateOf(const QVariantMap& streams, const QString& key)
{
    // A key missing from the map reads as 0, so an unselected or unknown stream gives rate 0; a
    // negative rate is raised to 0 as well.
    return std::max(0, ConverterNumbers::clampToInt32(streams.value(key).toDouble()));
}

} // namespace

QString autoFormatRuleKey(const IM_MediaItem& item)
{
    const auto format = formatItem(item);
    if (!format) {
        return {};
    }
    return format->formalTitle().isEmpty() ? format->title() : format->formalTitle();
}

tagEncodeParamEx encParamByHandledAutoMask(const IM_MediaItem& item, uint32_t mask, bool lossLess)
{
    tagEncodeParamEx param = *item.encodeParam();
    const tagMediaInfo& info = *item.mediaInfo();
    if (IsAutomaticOfMask(mask, kEncAutoFrameRate)) {
        param.video.frameRate = lossLess ? info.storedFrameRate : info.srcFrameRate;
    }
    if (IsAutomaticOfMask(mask, kEncAutoSize)) {
        param.video.width = lossLess ? info.storedWidth : info.srcWidth;
        param.video.height = lossLess ? info.storedHeight : info.srcHeight;
    }
    // One lookup serves both bit rate fields below; sample rate and channels come from the media
    // info instead.
    const QVariantMap streams = sourceMediaStreamInfo(item);
    if (IsAutomaticOfMask(mask, kEncAutoVbr)) {
        param.video.bitRate = bitRateOf(streams, kVideoStreamBitrateKey);
    }
    if (IsAutomaticOfMask(mask, kEncAutoSampleRate)) {
        param.audio.sampleRate = info.audioSampleRate;
    }
    if (IsAutomaticOfMask(mask, kEncAutoChannels)) {
        param.audio.channels = info.audioChannels;
    }
    if (IsAutomaticOfMask(mask, kEncAutoAbr)) {
        param.audio.bitRate = bitRateOf(streams, kAudioStreamBitrateKey);
    }
    return param;
}

void autoAdjustEncodeParam(IM_MediaItem& item, uint32_t mask)
{
    autoAdjustEncodeParam(item, mask, ParameterRules::standard());
}

void autoAdjustEncodeParam(IM_MediaItem& item, uint32_t mask, ParameterRules& rules)
{
    // The fit works on this copy, so when it answers false the item's own record stays as it was,
    // source values included.
    tagEncodeParamEx param = encParamByHandledAutoMask(item, mask);
    const QVariantMap streams = sourceMediaStreamInfo(item);
    if (rules.fit(&param, mask, autoFormatRuleKey(item), streams.value(kVideoEncoderDescriptionKey).toString(),
                  streams.value(kAudioEncoderDescriptionKey).toString())) {
        *item.encodeParam() = param;
    }
}

} // namespace MediaItemExtended
