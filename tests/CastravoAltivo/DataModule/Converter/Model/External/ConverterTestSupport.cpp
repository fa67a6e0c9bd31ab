#include "ConverterTestSupport.h"

#include "Platform/AppPaths.h"

#include "Questrel/IM_MediaItem.h"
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
    if (EncFormatMgr* manager = formats()) {
        if (const auto format = manager->formatItemForID(formatId)) {
            format->getDefaultSettings(item.encodeParam());
        }
    }
    // A new row's picture is left as it is.
    item.encodeParam()->video.editField8 = 1;
}

} // namespace

std::shared_ptr<IM_MediaItem> itemWithFormat(int32_t formatId)
{
    auto item = std::make_shared<IM_MediaItem>(QStringLiteral("/media/clip.mp4"));
    applyDefaults(*item, formatId);
    return item;
}

std::shared_ptr<IM_MediaItem> probedWithFormat(const QString& path, int32_t formatId)
{
    const auto info = QVMediaFileInfo::create(path);
    if (!info || info->programInfos().empty()) {
        return nullptr;
    }
    auto item = std::make_shared<IM_MediaItem>(info->programInfos()[0], info);
    applyDefaults(*item, formatId);
    return item;
}

} // namespace ConverterTestSupport
