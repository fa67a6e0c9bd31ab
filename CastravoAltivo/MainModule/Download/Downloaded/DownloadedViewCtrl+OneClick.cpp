// One-click conversion: a finished download converted at once to the format chosen for one-click
// mode, one task at a time through the list's own queue; the item follows its task and the node
// relays that to the row.
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/Model/ModelPaths.h"
#include "Foundation/Common/GolobFun.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrlDelegate.h"
#include "MainModule/Download/Downloading/DownloadingConstants.h"
#include "Platform/UserDefaults.h"
#include "Questrel/EncodeParamSerializer.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "Velmora/Velmora.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

// One stored dictionary; the three names below are keys inside it. The spelling is part of the
// saved settings, and changing it would lose the user's choice.
const QString kOneModeConvertSetingParam = QStringLiteral("OneModeConvertSetingParam");
const QString kEncParam = QStringLiteral("encParam");
const QString kFormatID = QStringLiteral("formatID");
const QString kFormatTitle = QStringLiteral("FormatTitle");

// Reuses the catalogue if it exists and has it made otherwise. The result may be null, for which
// callers need a fallback or a refusal.
std::shared_ptr<FormatItem> formatItem(int32_t formatID)
{
    EncFormatMgr* catalogue = EncFormatMgr::sharedManagerIfMade();
    if (!catalogue) {
        catalogue = EncFormatMgr::sharedManager();
    }
    return catalogue ? catalogue->formatItemForID(formatID) : nullptr;
}

// Wider than the member isConverting, which counts just 1 and 2.
bool isConverting(int32_t status)
{
    return status == 1 || status == 2 || status == 4 || status == 6;
}

} // namespace

bool DownloadedViewCtrl::isDownAndConvertOneMode()
{
    return UserDefaults::standard().boolForKey(kDownAndConvertOneModeKey);
}

// An exact, case-sensitive match on the title. The answer decides whether the task gets its HTTP
// MP4 repair setting.
bool DownloadedViewCtrl::currentFormatIsHttpMP4(const QString& title)
{
    static const QStringList kTitles = {QStringLiteral("YouTube"), QStringLiteral("Facebook"), QStringLiteral("Vimeo"),
                                        QStringLiteral("HD MP4"), QStringLiteral("MP4")};
    return !title.isNull() && kTitles.contains(title);
}

bool DownloadedViewCtrl::isMediaItemLossless(IM_MediaItem& item, bool useAutoMatchfourCC)
{
    return MediaItemExtended::isMediaItemLosslessForList(item, useAutoMatchfourCC);
}

// Names the output beside the source from its base name, the frame size and the format's title,
// and numbers it until the name is free. A null source gives a null path.
QString DownloadedViewCtrl::targetFilePathWith(const QString& source, const QSizeF& size, int32_t formatID)
{
    if (source.isNull()) {
        return QString();
    }
    const QString base = ModelPaths::fileNameWithoutExtension(source);
    QString extension = QStringLiteral("mp4");
    QString title;
    if (const auto format = formatItem(formatID)) {
        QString ext = format->formatExt();
        // Leaves the bare extension, ".mkv" becoming "mkv", because the name patterns add their
        // own dot. An unknown format or empty extension keeps "mp4".
        ext.remove(u'.');
        if (!ext.isEmpty()) {
            extension = ext;
        }
        // A custom title may hold "/": it must stay a part of one name.
        title = format->title().isEmpty() ? QString() : GolobFun::validFileName(format->title());
    }
    const QString folder = ModelPaths::deletingLastPathComponent(source);
    QDir().mkpath(folder);
    static const QStringList kAudio = {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
                                       QStringLiteral("mka")};
    // Audio names leave out the frame size, which would mean nothing there.
    const bool audio = kAudio.contains(extension.toLower());
    const int width = int(size.width());
    const int height = int(size.height());
    const auto nameWith = [&](int n) {
        const QString number = n > 0 ? QStringLiteral("(%1)").arg(n) : QString();
        if (audio) {
            return folder + QStringLiteral("/%1%2_%3.%4").arg(base, number, title, extension);
        }
        return folder +
               QStringLiteral("/%1_%2x%3%4_%5.%6").arg(base).arg(width).arg(height).arg(number, title, extension);
    };
    // For clip.mkv at 1920 by 1080 with title "HD" and extension mp4 the first try is
    // clip_1920x1080_HD.mp4, then clip_1920x1080(1)_HD.mp4. Audio puts the number after the base
    // name: clip(1)_HD.mp3.
    QString path = nameWith(0);
    for (int n = 1; QFileInfo::exists(path); ++n) {
        path = nameWith(n);
    }
    return path;
}

// Reads the stored settings, builds and configures a task, then queues and starts it. Returns true
// once the task is queued; a refusal after the record is found also marks it failed.
bool DownloadedViewCtrl::DownloadedItemToConvertForOneMode(const std::shared_ptr<DownloadNode>& node)
{
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record) {
        return false;
    }
    IM_Logger::share().logInfo("sart Downloaded To Convert Mode:%s",
                               qUtf8Printable(LoggedValue::capped(node->filePath())));
    const QVariantMap settings = UserDefaults::standard().dictionaryForKey(kOneModeConvertSetingParam);
    // Missing settings give 0 here, and the format lookup below decides whether that can be used.
    const int32_t formatID = settings.value(kFormatID).toInt();
    const auto format = formatItem(formatID);
    // The failed state is set before the node is told, so the row reads the new state. The node is
    // called directly because no task exists that could report the failure.
    const auto refuse = [&](const char* reason) {
        IM_Logger::share().logInfo("one-click conversion of %s not started: %s",
                                   qUtf8Printable(LoggedValue::capped(record->filePath())), reason);
        record->setTaskStatus(DownloadedItemTaskStatusFailed);
        record->addDelegate(node);
        node->taskDidChangeState(*record);
        return false;
    };
    if (!format) {
        return refuse("the format is unknown");
    }
    // Only the page's stored form is read; anything else is rebuilt from the format's defaults.
    tagEncodeParamEx param;
    if (const auto stored = EncodeParamSerializer::fromBytes(settings.value(kEncParam).toByteArray())) {
        param = *stored;
    } else {
        IM_Logger::share().logInfo("one-click settings: the stored encoder record is unreadable, %d's defaults used",
                                   int(formatID));
        format->getDefaultSettings(&param);
    }

    // Set before the task is made, since the record is handed to it. Both values are put back if
    // that fails, so anything added here needs undoing there too.
    record->setConvertParam(settings);
    record->setStatus(1);
    const QString output =
        targetFilePathWith(record->filePath(), QSizeF(param.video.width, param.video.height), formatID);
    auto task = Velmora::createConvertTaskWithFile(record->filePath(), output, record);
    // A task without a media item is refused as well, because the settings below are written into
    // that item.
    if (!task || !task->mediaItem()) {
        record->setStatus(0);
        record->setConvertParam({});
        return refuse("the download cannot be read as media");
    }
    task->setHttpMp4Repair(currentFormatIsHttpMP4(settings.value(kFormatTitle).toString()));
    IM_MediaItem& media = *task->mediaItem();
    media.setEncodeParam(&param);
    media.setFormatId(formatID);
    isMediaItemLossless(media, true);
    // The merge setting turns the embedded subtitle off with index -1 and switches to an external
    // one. With a subtitle file the list holds that path at index 0; without one the list is empty
    // and the index is -1.
    if (UserDefaults::standard().boolForKey(kUDKeyAutoDownloadMergeSubtitle)) {
        IM_Logger::share().logInfo("%s AutoDownloadMergeSubtitle", "DownloadedItemToConvertForOneMode");
        media.setIndexOfSelectedSubtitle(-1);
        media.setUseExternalSubtitle(true);
        const QString subtitle = record->subtitlePath();
        media.setExternalSubtitlePathArray(subtitle.isEmpty() ? QStringList() : QStringList{subtitle});
        media.setExternalSubtitlePathIndexInArray(subtitle.isEmpty() ? -1 : 0);
    }
    m_converterTaskManager->addTask(task);
    // The output path, the task and the delegate are all attached before start(), so the record
    // can follow the task from its first report.
    record->setCovertedFilePath(output);
    record->setConverterItem(task);
    record->addDelegate(node);
    m_converterTaskManager->start();
    return true;
}

// The result can be ignored: a refusal has already been shown on the row through the node.
void DownloadedViewCtrl::downloadedItemStartConverter(const std::shared_ptr<DownloadNode>& node)
{
    if (QWidget* focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
    DownloadedItemToConvertForOneMode(node);
}

bool DownloadedViewCtrl::isHasConvertingTask() const
{
    QMutexLocker lock(&m_nodeLock);
    return std::any_of(m_downloadedNodeArr.cbegin(), m_downloadedNodeArr.cend(), [](const auto& node) {
        // The :: is needed, as the member function of the same name would otherwise hide the
        // file's helper.
        return node->downloadItem() && ::isConverting(node->downloadItem()->status());
    });
}

bool DownloadedViewCtrl::isConverting() const
{
    QMutexLocker lock(&m_nodeLock);
    return std::any_of(m_downloadedNodeArr.cbegin(), m_downloadedNodeArr.cend(), [](const auto& node) {
        // A node without a record counts as status 0, not converting.
        const int32_t status = node->downloadItem() ? node->downloadItem()->status() : 0;
        return status == 1 || status == 2;
    });
}

// Ends whatever the item's status says is going on. A running or waiting conversion is cancelled,
// 6 and 7 fall back to 5, and 3 returns to 0.
void DownloadedViewCtrl::stopTaskItemForDownloadedItem(const std::shared_ptr<DownloadNode>& node, bool)
{
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record) {
        return;
    }
    switch (record->status()) {
    case 1:
    case 2:
    case 4:
        // The record may have no task attached; its task status is cleared all the same.
        if (const auto task = record->converterItem()) {
            task->cancel();
        }
        record->setTaskStatus(DownloadedItemTaskStatusNone);
        break;
    case 6:
    case 7:
        record->setStatus(5);
        // The fallback to 5 is written out, so the store does not keep the interrupted state.
        record->writeToStore();
        break;
    case 3:
        record->setStatus(0);
        record->setTaskStatus(DownloadedItemTaskStatusNone);
        break;
    default:
        // Returns rather than breaks, so the count message is sent just for items that one of the
        // cases above handled.
        return;
    }
    tellCountChanged();
}

// Stops the node's own work before it goes, then that of the members hidden under a collapsed
// header, and afterwards rebuilds the rows.
void DownloadedViewCtrl::taskItemWillDelete(const std::shared_ptr<DownloadNode>& node)
{
    if (!node || !node->downloadItem()) {
        return;
    }
    stopTaskItemForDownloadedItem(node, false);
    for (const auto& member : collapsedMembers(node)) {
        if (member->downloadItem() && member->downloadItem()->converterItem()) {
            stopTaskItemForDownloadedItem(member, false);
        }
    }
    refreshDownloadedTableView();
    tellCountChanged();
}

void DownloadedViewCtrl::saveStausWhenWindowClose()
{
    ThumbnailServerWraper::share().terminateThumbnailProc();
    DownloadNode::NodeList nodes;
    {
        QMutexLocker lock(&m_nodeLock);
        // Copied under the lock and walked without it, because stopping an item calls out through
        // tellCountChanged and the lock should not be held across that.
        nodes = m_downloadedNodeArr;
    }
    for (const auto& node : std::as_const(nodes)) {
        stopTaskItemForDownloadedItem(node, true);
    }
    // Comes last, after the items have been stopped one by one, and cancels the queue as a whole.
    m_converterTaskManager->syncCancel();
}

void DownloadedViewCtrl::finishConvertAfterDoSomething(DownloadedItem& item)
{
    // Items without this flag keep their status. 5 is one of the states from which the converted
    // file can be transferred.
    if (item.isAddToItunes()) {
        item.setStatus(5);
    }
}
