/*
 * Builds the subtitle menu of an item and turns a chosen menu position back into a selection.
 * Entry 0 stands for no subtitle, so the tracks that follow sit one place above their own index.
 * Whether the item has tracks of its own decides between these and external subtitle files.
 */
#include "DataModule/Converter/Controller/LoadSubtitle/LoadSubtitleManager.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Questrel/IM_MediaItem.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace MediaItemExtended {

int32_t numberOfSubtitles(const IM_MediaItem& item)
{
    const auto program = item.programInfo();
    return program ? static_cast<int32_t>(program->subPicStreamInfos.count()) : 0;
}

QStringList generalSubtitleDescriptions(const IM_MediaItem& item)
{
    const QString noSubtitle = QCoreApplication::translate("Localizable", "No Subtitle");
    if (numberOfSubtitles(item) == 0) {
        if (item.mediaType() == kMediaTypeFile) {
            return {noSubtitle, QCoreApplication::translate("Localizable", "Load Subtitle")};
        }
        return {};
    }
    const QStringList descriptions = item.subtitleDescriptions();
    if (descriptions.isEmpty()) {
        return {};
    }
    return QStringList{noSubtitle} + descriptions;
}

QString subtitleGroupSperatorName()
{
    return QStringLiteral("Group Sperator");
}

// Files are counted just for a media file without tracks of its own. Folders are compared as
// absolute path text.
int32_t externalSubtitleCountInTheSameDirOfMedia(const IM_MediaItem& item)
{
    if (item.mediaType() != kMediaTypeFile || numberOfSubtitles(item) != 0) {
        return 0;
    }
    const QString folder = QFileInfo(item.mediaPath()).absolutePath();
    int32_t count = 0;
    for (const QString& path : item.externalSubtitlePathArray()) {
        if (QFileInfo(path).absolutePath() == folder) {
            ++count;
        }
    }
    return count;
}

void setIndexOfSelectedGeneralSubtitle(IM_MediaItem& item, int32_t index)
{
    // Entry 0 and negative values alike become -1, the value for no selection.
    if (index <= 0) {
        index = -1;
    }
    const bool disc = item.mediaType() == 1 || item.mediaType() == 2;
    if (disc || numberOfSubtitles(item) > 0) {
        // Menu entry 3 selects track 2. Media types 1 and 2 come here even without tracks, so they
        // do not reach the external files.
        item.setIndexOfSelectedSubtitle(index < 0 ? -1 : index - 1);
    } else if (item.mediaType() == kMediaTypeFile) {
        item.setExternalSubtitlePathIndexInArray(index < 0 ? -1
                                                           : SubtitleMenuIndex::esMenuIndexToDataIndex(index, item));
    }
}

} // namespace MediaItemExtended
