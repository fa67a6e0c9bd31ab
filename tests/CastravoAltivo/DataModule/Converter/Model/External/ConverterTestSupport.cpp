/*
 * Builds the media items and the source program that the converter tests start from. Both item
 * builders end in applyDefaults, which sets the format id and then has the shared catalogue's
 * format write its defaults into the item's encode parameters.
 */
#include "ConverterTestSupport.h"

#include "Platform/AppPaths.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVFourCC.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include "support/TestHome.h"

namespace ConverterTestSupport {

EncFormatMgr* formats()
{
    return EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                       TestHome::path() + QLatin1Char('/') + kCustomFormatFileName);
}

namespace {

void applyDefaults(IM_MediaItem& item, int32_t formatId)
{
    item.setFormatId(formatId);
    // A missing catalogue or an id with no entry is passed over silently: the item keeps the id
    // but gets no defaults. Tests that rely on the defaults therefore assert formats() first.
    if (EncFormatMgr* manager = formats()) {
        if (const auto format = manager->formatItemForID(formatId)) {
            format->getDefaultSettings(item.encodeParam());
        }
    }
}

} // namespace

std::shared_ptr<ProgramInfo> sourceProgram(int32_t width, int32_t height, double frameRate, int64_t videoBitRate,
                                           int64_t audioBitRate)
{
    auto program = std::make_shared<ProgramInfo>();
    program->mediaLength = 10;
    VideoStreamInfo video;
    video.fourCC = QVFourCC("H264");
    video.bitRate = videoBitRate;
    video.videoSrcInfo = {width, height, frameRate};
    program->videoStreamInfos.append(video);
    AudioStreamInfo audio;
    audio.ID = 1;
    audio.fourCC = QVFourCC("AAC ");
    audio.bitRate = audioBitRate;
    audio.audioInfo = {48000, 2};
    program->audioStreamInfos.append(audio);
    return program;
}

std::shared_ptr<IM_MediaItem> itemWithFormat(int32_t formatId)
{
    auto item = std::make_shared<IM_MediaItem>(QStringLiteral("/media/clip.mp4"));
    applyDefaults(*item, formatId);
    return item;
}

std::shared_ptr<IM_MediaItem> probedWithFormat(const QString& path, int32_t formatId)
{
    const auto info = QVMediaFileInfo::create(path);
    // The empty check has to come before programInfos()[0] below, which would otherwise index an
    // empty list. Callers get null and must test for it.
    if (!info || info->programInfos().empty()) {
        return nullptr;
    }
    auto item = std::make_shared<IM_MediaItem>(info->programInfos()[0], info);
    applyDefaults(*item, formatId);
    return item;
}

} // namespace ConverterTestSupport
