/*
 * Converts all rows of the list into one output, with a single task kept in m_mergerTask.
 * startMergedRun drops earlier tasks, builds one item with the rows' items as its children, gives
 * it a free name and starts the task. While it runs, the mergedConvert handlers move m_mergerIndex
 * down the rows, so that each row shows the state of its own source. The end handler settles the
 * row it stopped at, reports the result and closes the batch through mediaConvertAllEnd, as the
 * ordinary queue does.
 */
#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrlDelegate.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/IM_ConvertTask.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

bool inRange(int32_t index, qsizetype count)
{
    return index >= 0 && index < count;
}

// Logs a merged-task message; false, logged as an error, when the index is outside the rows
// (rows were removed while the task ran).
bool mergedRowInRange(const char* where, int32_t index, qsizetype count, bool logEnter)
{
    // The progress handler passes false, so that its calls leave a log line only when the index is
    // wrong.
    if (logEnter) {
        IM_Logger::share().logInfo("%s Enter MergerIndex:%d mediaViewArr count:%d", where, int(index), int(count));
    }
    if (!inRange(index, count)) {
        IM_Logger::share().logError("%s _mergerIndex:%d Out of Range mediaViewArr count:%d", where, int(index),
                                    int(count));
        return false;
    }
    return true;
}

} // namespace

// Gives the status for the row at which the merged task ended. Cancelled has no case of its own
// and falls to the default, so the row becomes ready again, whereas the queue marks a cancelled
// row as cancelled.
int32_t ConvertingViewCtrl::mergedRowStatusForTaskState(int32_t state)
{
    switch (state) {
    case ConvertTaskStatePausedWaiting:
    case ConvertTaskStatePaused:
        return ConverterStatusPaused;
    case ConvertTaskStateFailed:
        return ConverterStatusFailed;
    case ConvertTaskStateSucceeded:
        return ConverterStatusSuccessful;
    default:
        return ConverterStatusReady;
    }
}

void ConvertingViewCtrl::startMergedRun()
{
    // Both kinds of earlier task go first: the rows must carry no task of their own, and
    // m_mergerIndex must be back at 0 before the new task reports.
    clearConvertTaskManager();
    clearMergerConvertTask();
    // Null when the list is empty or its first row has no item. Nothing has been locked yet at
    // this point, so a plain return is enough.
    const auto merged = getParentItemFormMegerAllItem(m_mediaNodeArray);
    if (!merged) {
        return;
    }
    autoRenameMegerItem(*merged);
    megerVideosConverting(m_mediaNodeArray, merged);
    // megerVideosConverting returns nothing; a null task is how it tells that the start failed.
    if (!m_mergerTask) {
        // Nothing runs: the batch ends now rather than leaving the page locked.
        MGMessageBox::warning(localized("The conversion could not start."), QString(), QString(), localized("OK"),
                              QImage(), listWindowFrame());
        mediaConvertAllEnd();
        setMergeEnabledToDelegate(true);
        return;
    }
    setOperationLimitforConverting(true);
    setMergeEnabledToDelegate(false);
    m_services.enabledPowersave(false);
    // The total is the number of sources and not of tasks, as mergedConvertFinishOneFile ticks off
    // one for each source.
    DockProcessSetter::sharedDockProcessSetter().dockReadyWithTotalTaskNumber(int32_t(m_mediaNodeArray.size()));
}

// The first row sets the media info, the format and the name of the output; the others just join
// as children, in list order. With the title "clip" and the extension "mp4" the name is "clip",
// then kMergeSuffix, then ".mp4".
std::shared_ptr<IM_MediaItem>
ConvertingViewCtrl::getParentItemFormMegerAllItem(const QList<std::shared_ptr<MediaItemViewCtr>>& rows)
{
    if (rows.isEmpty() || !rows.first()->mediaItem()) {
        return nullptr;
    }
    const auto first = rows.first()->mediaItem();
    auto merged = std::make_shared<IM_MediaItem>(*first->mediaInfo(), 0);
    merged->setFormatId(first->formatId());
    const QString extension = QFileInfo(first->dstName()).suffix();
    merged->setDstName(first->dstTitle() + kMergeSuffix +
                       (extension.isEmpty() ? QString() : QLatin1Char('.') + extension));
    for (const auto& row : rows) {
        if (row->mediaItem()) {
            merged->addChild(row->mediaItem());
        }
        row->setConverterItem(nullptr);
    }
    return merged;
}

// Adds a number even when the plain name is free: the base "clip" becomes "clip(1)", or "clip(2)"
// if that file exists. Only files on disk are checked, as no other row is writing an output in a
// merged run. The loop ends at the first free name, so the result is always true.
bool ConvertingViewCtrl::autoRenameMegerItem(IM_MediaItem& item)
{
    const QString base = baseOfNumberedTitle(item.dstTitle());
    const QString folder = outputPathForSourceFile(item.mediaPath());
    const QString extension = QFileInfo(item.dstName()).suffix();
    for (int number = 1;; ++number) {
        const QString candidate = QStringLiteral("%1(%2)").arg(base).arg(number);
        const QString path = extension.isEmpty() ? QStringLiteral("%1/%2").arg(folder, candidate)
                                                 : QStringLiteral("%1/%2.%3").arg(folder, candidate, extension);
        if (!QFileInfo::exists(path)) {
            item.setDstTitle(candidate);
            return true;
        }
    }
}

void ConvertingViewCtrl::megerVideosConverting(const QList<std::shared_ptr<MediaItemViewCtr>>& rows,
                                               const std::shared_ptr<IM_MediaItem>& mergedItem)
{
    if (rows.isEmpty() || !mergedItem) {
        return;
    }
    const QString output = outputPathForSourceFile(mergedItem->mediaPath()) + QLatin1Char('/') + mergedItem->dstName();
    // taskDelegate() is passed where the queue passes a row, so the reports of this one task come
    // to the list as a whole.
    m_mergerTask = m_services.createConvertTask(mergedItem, output, taskDelegate());
    if (!m_mergerTask) {
        IM_Logger::share().logError("%s createConvertTask Failed! outputPath:%s", __func__, qUtf8Printable(output));
        return;
    }
    const bool speedUp = UserDefaults::standard().boolForKey(KUDKeySpeedUpConvert);
    m_mergerTask->setHttpMp4Repair(currentFormatIsHttpMP4(mergedItem->formatId()));
    m_mergerTask->setAccelerateDisabled(!speedUp);
    // Streams are copied only when every source copies both parts and all have the same parts.
    const auto first = rows.first()->mediaItem();
    // Every row is held against the first. If the second of three sources has no audio and the
    // first has, copying is off for all three.
    bool copy = true;
    for (const auto& row : rows) {
        const auto item = row->mediaItem();
        if (!item || !first || item->mediaInfo()->bVideoCopied == 0 || item->mediaInfo()->bAudioCopied == 0 ||
            item->hasVideo() != first->hasVideo() || item->hasAudio() != first->hasAudio()) {
            copy = false;
            break;
        }
    }
    IM_Logger::share().logInfo("%s DecStreamLossless:%d", __func__, int(copy));
    // Both flags are written on the merged item either way, because it was built from the first
    // row's media info and would otherwise carry over that row's values.
    mergedItem->mediaInfo()->bVideoCopied = copy ? 1 : 0;
    mergedItem->mediaInfo()->bAudioCopied = copy ? 1 : 0;
    // All rows wait at first; the start handler then moves the row at m_mergerIndex to converting.
    // This is done before start(), so that it cannot overwrite a status set by the running task.
    for (const auto& row : rows) {
        row->setConverterStatus(ConverterStatusWaiting);
        row->setIsSmartCovert(copy);
        row->setSmartConvertHidden(!speedUp);
    }
    sendCollect(QStringLiteral("Convert_Tools"), QStringLiteral("MergeAll"));
    m_mergerTask->start();
    setIsConvertingOrBurn(true);
}

// Takes the delegate off before letting go, so that a task still held elsewhere no longer reports
// here. The index goes back to 0 with it, since it has a meaning only for the task just dropped.
void ConvertingViewCtrl::clearMergerConvertTask()
{
    IM_Logger::share().logInfo("%s Enter", __func__);
    if (m_mergerTask) {
        m_mergerTask->removeDelegate(taskDelegate().get());
    }
    m_mergerTask.reset();
    m_mergerIndex = 0;
    IM_Logger::share().logInfo("%s Leave", __func__);
}

void ConvertingViewCtrl::mergedConvertStartTask(IM_ConvertTask& task)
{
    const auto item = task.mediaItem();
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    if (item && formats && !formats->setRecentlyFormatForID(item->formatId())) {
        IM_Logger::share().logError("%s setRecentlyFormatForID:%d return NULL", __func__, int(item->formatId()));
    }
    if (!mergedRowInRange(__func__, m_mergerIndex, m_mediaNodeArray.size(), true)) {
        return;
    }
    m_mediaNodeArray.at(m_mergerIndex)->setConverterStatus(ConverterStatusConverting);
}

// The task's percentage and remaining time are shown on the row whose source is in work.
void ConvertingViewCtrl::mergedConvertProgressTask(IM_ConvertTask& task)
{
    if (!mergedRowInRange(__func__, m_mergerIndex, m_mediaNodeArray.size(), false)) {
        return;
    }
    const auto& row = m_mediaNodeArray.at(m_mergerIndex);
    row->updateConvertProgress(task.progressPercent(), task.tmRemain());
    const auto item = task.mediaItem();
    // The mark is raised once acceleration is seen to be in use, and this handler never takes it
    // back. Items with several tracks are left out.
    if (!row->isSmartCovert() && task.isAccelerate() && item && item->mediaInfo()->bMultiTrack == 0) {
        row->setIsSmartCovert(true);
    }
}

void ConvertingViewCtrl::mergedConvertFinishOneFile(IM_ConvertTask& task)
{
    const qsizetype count = m_mediaNodeArray.size();
    if (!mergedRowInRange(__func__, m_mergerIndex, count, true)) {
        return;
    }
    // Moves on first and then settles the row before. With three rows, the first call makes row 0
    // successful and row 1 converting; the third leaves the index at 3, with no row left to mark.
    ++m_mergerIndex;
    const auto& done = m_mediaNodeArray.at(m_mergerIndex - 1);
    done->setConverterStatus(ConverterStatusSuccessful);
    done->noteSourceDataEnd(task.sourceDataEnd(int(m_mergerIndex - 1)));
    if (m_mergerIndex < count) {
        m_mediaNodeArray.at(m_mergerIndex)->setConverterStatus(ConverterStatusConverting);
    }
    DockProcessSetter::sharedDockProcessSetter().dockFinishOneTask();
}

void ConvertingViewCtrl::mergedConvertEndTask(IM_ConvertTask& task)
{
    // Held: the delegate below and the removal of rows must not free the task under us.
    const auto held = m_mergerTask;
    const qsizetype count = m_mediaNodeArray.size();
    IM_Logger::share().logInfo("%s Enter MergerIndex:%d mediaViewArr count:%d", __func__, int(m_mergerIndex),
                               int(count));
    ++m_nConvertCount;
    if (task.isSupportAccelerate()) {
        IM_Logger::share().logError("%s Merge Support Accelerate, And Accelerate is %s", __func__,
                                    task.isAccelerate() ? "Successed" : "Failed");
    }
    sendEditFeatureEvents(task);
    const ConvertTaskState state = task.state();
    // In range when the task ended in the middle of a source, for example by failing or being
    // cancelled. If every source was already reported as finished, the index equals the count and
    // the rows keep their status.
    if (inRange(m_mergerIndex, count)) {
        IM_Logger::share().logInfo("%s Merger Over", __func__);
        const auto& row = m_mediaNodeArray.at(m_mergerIndex);
        row->setConverterStatus(mergedRowStatusForTaskState(state));
        row->noteSourceDataEnd(task.sourceDataEnd(int(m_mergerIndex)));
    }
    if (state == ConvertTaskStateSucceeded) {
        sendResultEvent(task, QStringLiteral("Success"));
        if (m_delegate && held) {
            m_delegate->convertingViewConverterFinish(this, held);
        }
    } else if (state == ConvertTaskStateFailed) {
        sendResultEvent(task, QStringLiteral("Failed"));
    } else if (state == ConvertTaskStateCancelled) {
        sendResultEvent(task, QStringLiteral("Cancel"));
    }
    DockProcessSetter& dock = DockProcessSetter::sharedDockProcessSetter();
    dock.dockFinishAllTask();
    mediaConvertAllEnd();
    dock.dockEndConvert();
    setMergeEnabledToDelegate(true);
    // Comes last, since the steps before still work on the rows. After a failed or cancelled merge
    // the sources stay in the list.
    if (state == ConvertTaskStateSucceeded && UserDefaults::standard().boolForKey(KUDKeyConvertRemoveSrcFileItem)) {
        deleteAllItem();
    }
}
