/*
 * Turns the fields of a video stream into the five texts of its panel. The constructor lists the
 * labels in the order of the Pair enum, and setStreamInfo writes each row by that enum, so the two
 * orders must change together.
 */
#include "BasicModule/MediaInformation/VideoStreamInfoViewCtrl.h"

#include "Foundation/Common/GolobFun.h"

#include "Basterra/BasterraHelpers.h"
#include "Questrel/StreamInfo.h"

VideoStreamInfoViewCtrl::VideoStreamInfoViewCtrl()
    : StreamInfoViewCtrl(
          QT_TRANSLATE_NOOP("MediaInformation", "Video Stream"),
          {QT_TRANSLATE_NOOP("MediaInformation", "Encoder:"), QT_TRANSLATE_NOOP("MediaInformation", "Bit Rate:"),
           QT_TRANSLATE_NOOP("MediaInformation", "Resolution:"), QT_TRANSLATE_NOOP("MediaInformation", "Aspect Ratio:"),
           QT_TRANSLATE_NOOP("MediaInformation", "Frame Rate:")})
{
}

QString VideoStreamInfoViewCtrl::encoderText(uint32_t fourCC)
{
    QString text = FourCCToString(fourCC);
    if (!text.isEmpty()) {
        return text;
    }
    // With FourCCToString empty, 0x32766400 has a zero lowest byte, so reading starts at byte 1
    // and gives "dv2". A code of 0 gives an empty text.
    int byte = (fourCC & 0xFF) == 0 ? 1 : 0;
    for (; byte < 4; ++byte) {
        const char c = char((fourCC >> (8 * byte)) & 0xFF);
        if (c == 0) {
            break;
        }
        text.append(QLatin1Char(c));
    }
    return text;
}

QString VideoStreamInfoViewCtrl::aspectRatioText(int32_t width, int32_t height)
{
    // The casts keep the fraction: 1920 by 1080 gives "1.78 : 1". The height test also prevents a
    // division by zero.
    return height > 0 ? QString::asprintf("%0.2f : 1", double(width) / double(height)) : QString();
}

void VideoStreamInfoViewCtrl::setStreamInfo(const VideoStreamInfo& info)
{
    const QString encoder = encoderText(info.fourCC);
    // Without an encoder text the row keeps what it showed before.
    if (!encoder.isEmpty()) {
        setValue(Encoder, encoder);
    }
    setValue(CodeRate, GolobFun::speed(info.bitRate));
    setValue(Resolution, QStringLiteral("%1 X %2").arg(info.videoSrcInfo.width).arg(info.videoSrcInfo.height));
    setValue(AspectRatio, aspectRatioText(info.videoSrcInfo.width, info.videoSrcInfo.height));
    // %g drops trailing zeros: 25.0 shows as "25 fps", 23.976 as "23.976 fps".
    setValue(FrameRate, QString::asprintf("%g fps", info.videoSrcInfo.fps));
}
