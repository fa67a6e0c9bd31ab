/*
 * Fills an audio stream panel: the constructor gives the base class a title and labels, and
 * setStreamInfo writes the values by Pair index.
 */
#include "BasicModule/MediaInformation/AudioStreamInfoViewCtrl.h"

#include "Foundation/Common/GolobFun.h"

#include "Basterra/BasterraHelpers.h"
#include "Questrel/StreamInfo.h"

// The labels stand in the order of Pair, since setValue addresses a row by that number; reordering
// one without the other puts values beside wrong labels.
AudioStreamInfoViewCtrl::AudioStreamInfoViewCtrl()
    : StreamInfoViewCtrl(
          QT_TRANSLATE_NOOP("MediaInformation", "Audio Stream"),
          {QT_TRANSLATE_NOOP("MediaInformation", "Encoder:"), QT_TRANSLATE_NOOP("MediaInformation", "Bit Rate:"),
           QT_TRANSLATE_NOOP("MediaInformation", "Channel:"), QT_TRANSLATE_NOOP("MediaInformation", "Sample Rate:")})
{
}

void AudioStreamInfoViewCtrl::setStreamInfo(const AudioStreamInfo& info)
{
    setValue(Encoder, FourCCToString(info.fourCC));
    setValue(CodeRate, GolobFun::speed(info.bitRate));
    setValue(Channel, QString::number(info.audioInfo.channels));
    setValue(SampleRate, QString::number(info.audioInfo.sampleRate));
}
