/*
 * Names the two rows of a subtitle panel and picks each text, falling back when the preferred
 * field is empty.
 */
#include "BasicModule/MediaInformation/SubtitleStreamInfoViewCtrl.h"

#include "Basterra/BasterraHelpers.h"
#include "Questrel/StreamInfo.h"

// The labels stand in the order of the Pair enum, whose values index the rows in setValue.
SubtitleStreamInfoViewCtrl::SubtitleStreamInfoViewCtrl()
    : StreamInfoViewCtrl(
          QT_TRANSLATE_NOOP("MediaInformation", "Subtitle Stream"),
          {QT_TRANSLATE_NOOP("MediaInformation", "Encoder:"), QT_TRANSLATE_NOOP("MediaInformation", "Language:")})
{
}

void SubtitleStreamInfoViewCtrl::setStreamInfo(const SubPicStreamInfo& info)
{
    setValue(Encode, info.streamName.isEmpty() ? FourCCToString(info.fourCC) : info.streamName);
    setValue(Language, info.languageDesc.isEmpty() ? info.streamDescription : info.languageDesc);
}
