/*
 * Gives each row a free output name, checks the destination folders and volumes, and runs the
 * list's conversions from the start request to the end of the batch. A start goes through the
 * checks and the renaming to addConvertTaskWithItem, which makes a task, links it to its row
 * through converterItem() and hands it to m_convertTaskManager. The mediaConvertMgr handlers then
 * find the row by its task and update it, and mediaConvertAllEnd puts titles back and lifts the
 * limits set at the start. When m_blMegerVideo is set, a start goes to startMergedRun instead,
 * whose single task stays outside the manager.
 */
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaAdditions/FileManagerDate.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrlDelegate.h"
#include "Platform/FileNameLimit.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/IM_ConvertTaskManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The test on `at` matters for short titles: when the title is one character shorter than the
// suffix, both lastIndexOf and the subtraction give -1, and the two would compare equal.
bool endsWithConvertedSuffix(const QString& title)
{
    const qsizetype at = title.lastIndexOf(kConvertedSuffix);
    return at >= 0 && at == title.size() - kConvertedSuffix.size();
}

// Takes what follows the last dot of the output name, so "a.b.mp4" gives "mp4" and a name without
// a dot gives an empty string.
QString outputExtension(const IM_MediaItem& item)
{
    return QFileInfo(item.dstName()).suffix();
}

// An empty extension leaves out the dot as well, so the result is "folder/title" and not
// "folder/title.".
QString fileIn(const QString& folder, const QString& title, const QString& extension)
{
    return extension.isEmpty() ? QStringLiteral("%1/%2").arg(folder, title)
                               : QStringLiteral("%1/%2.%3").arg(folder, title, extension);
}

bool speedUpConvert()
{
    return UserDefaults::standard().boolForKey(KUDKeySpeedUpConvert);
}

// A folder of a disc's video files.
bool isDVDFolder(const QString& path)
{
    const QDir folder(path);
    if (!QFileInfo(path).isDir()) {
        return false;
    }
    // The path may be the video folder itself, with the IFO directly inside. QDir counts "." and
    // ".." too, so 3 entries mean one real one.
    if (folder.exists(QStringLiteral("VIDEO_TS.IFO")) && folder.count() > 2) {
        return true;
    }
    // Otherwise the path may be the folder above, holding a VIDEO_TS folder with the same content.
    const QDir videoTS(path + QStringLiteral("/VIDEO_TS"));
    return videoTS.exists() && videoTS.count() >= 3 && videoTS.exists(QStringLiteral("VIDEO_TS.IFO"));
}

} // namespace

// ---- output paths and pre-flight checks

QString ConvertingViewCtrl::outputPathForSourceFile(const QString& sourcePath) const
{
    return MediaItemExtended::outputFolderForSource(sourcePath);
}

// Returns the first obstacle met: 0 when the path is empty or cannot be reached, 1 when it cannot
// be read or entered, 2 when it cannot be written, and 3 when it is usable. The order matters,
// because a missing folder would fail the later tests as well.
int ConvertingViewCtrl::getFoldStatus(const QString& folder)
{
    // Asked for the effective ids: they are the ones the conversion writes with.
    const QByteArray local = QFile::encodeName(folder);
    const auto allows = [&local](int mode) { return ::faccessat(AT_FDCWD, local.constData(), mode, AT_EACCESS) == 0; };
    if (folder.isEmpty() || !allows(F_OK)) {
        return 0;
    }
    if (!allows(R_OK | X_OK)) {
        return 1;
    }
    if (!allows(W_OK)) {
        return 2;
    }
    return 3;
}

float ConvertingViewCtrl::getLocalDeviceSize(const QString& path) const
{
    return float(m_services.volumeSpace(path).freeMegabytes);
}

// Rows without a media item add nothing to the sum.
int64_t ConvertingViewCtrl::getEstimateSize() const
{
    int64_t total = 0;
    for (const auto& row : m_mediaNodeArray) {
        if (const auto item = row->mediaItem()) {
            total += MediaItemExtended::estimatedSize(*item);
        }
    }
    return total;
}

void ConvertingViewCtrl::showSheet(const QString& message)
{
    MGMessageBox::beginSheetMessageDefaultButton(message, localized("OK"), QImage(), QSizeF(),
                                                 ApplicationAppMainWindow::applicationMainWindow());
}

// Tells the user itself when the folder is not usable, so callers just stop on false. Statuses 1
// and 2 share one message; 0 has its own.
bool ConvertingViewCtrl::checkSelectedPath(const QString& folder)
{
    IM_Logger::share().logInfo("Running in checkSelectedPath");
    const int status = getFoldStatus(folder);
    if (status == 3) {
        return true;
    }
    showSheet(status == 0 ? localized("The target directory does not exist, please specify a new directory.")
                          : localized("No write privilege for the target directory, please specify a new directory."));
    return false;
}

// Adds up the needs per device rather than per folder, because two folders on one volume draw on
// the same free space. Two outputs of 500 MB each on one volume need (500 + 500) * 1.2 = 1200 MB,
// so 1100 MB free fails, although each output alone would fit.
bool ConvertingViewCtrl::checkSpaceRule()
{
    // Each destination volume must hold what goes to it, with a fifth more for the muxer's slack.
    struct Need {
        QString folder;
        double bytes = 0;
    };
    QHash<uint64_t, Need> needs;
    QHash<uint64_t, double> free;
    for (const auto& row : m_mediaNodeArray) {
        const auto item = row->mediaItem();
        if (!item) {
            continue;
        }
        const QString folder = outputPathForSourceFile(item->mediaPath());
        const ConvertVolumeSpace space = m_services.volumeSpace(folder);
        Need& need = needs[space.device];
        need.folder = folder;
        need.bytes += double(MediaItemExtended::estimatedSize(*item)) * 1.2;
        // Rows on the same volume overwrite each other's reading here, which leaves one free-space
        // figure per device to set against the summed need.
        free.insert(space.device, space.freeMegabytes);
    }
    for (auto it = needs.cbegin(); it != needs.cend(); ++it) {
        // The need is in bytes and the free space in megabytes, hence the division by 1024 * 1024.
        if (it->bytes / 1048576.0 > free.value(it.key())) {
            showSheet(localized("No enough space available for the output file(s),please free up %1 disk space.")
                          .arg(convertSizeToMacOSString(int64_t(std::llround(it->bytes)))));
            // The first volume that is too small ends the check, so the user gets one sheet and
            // not one per volume.
            return false;
        }
    }
    return true;
}

// The folder test covers this row alone, but the space test covers the whole list. The space test
// is skipped after a bad folder, so two sheets never come up together.
bool ConvertingViewCtrl::checkSelectedPathWithItem(MediaItemViewCtr& row)
{
    const auto item = row.mediaItem();
    return checkSelectedPath(outputPathForSourceFile(item ? item->mediaPath() : QString())) && checkSpaceRule();
}

// Stops at the first unusable folder, so a list with several bad folders shows one sheet. Space is
// looked at once every folder has passed.
bool ConvertingViewCtrl::checkAllSelectedPathOkOrNot()
{
    for (const auto& row : m_mediaNodeArray) {
        const auto item = row->mediaItem();
        if (!checkSelectedPath(outputPathForSourceFile(item ? item->mediaPath() : QString()))) {
            return false;
        }
    }
    return checkSpaceRule();
}

// True when the output would land on its own source: "/v/clip.mp4" written to "/v" with the title
// "clip" and the extension "mp4" gives the same path. The comparison is exact, including case.
bool ConvertingViewCtrl::isSameAsSourcePathName(const IM_MediaItem& item) const
{
    return fileIn(outputPathForSourceFile(item.mediaPath()), item.dstTitle(), outputExtension(item)) ==
           item.mediaPath();
}

// Compares titles without folder or extension, so "clip" for an mp4 in one row blocks "clip" for
// an mkv in another. `row` is the row being named; it is passed over so that it does not clash
// with itself.
bool ConvertingViewCtrl::existsOutputFileTitle(const QString& title,
                                               const QList<std::shared_ptr<MediaItemViewCtr>>& rows,
                                               const MediaItemViewCtr* row) const
{
    // Ignoring case: on vfat, exFAT or NTFS "Clip" and "clip" are one file.
    for (const auto& other : rows) {
        if (other.get() != row && other->mediaItem() &&
            other->mediaItem()->dstTitle().compare(title, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// Picks a title that neither another row nor a file on disk has, and keeps the earlier title on
// the row for restoreAutoRenamedDstTitle. A row with a task is left alone, because the task was
// created with an output path built from the present title.
void ConvertingViewCtrl::autoRenameMediaItemView(MediaItemViewCtr& row)
{
    const auto item = row.mediaItem();
    if (!item || row.converterItem()) {
        return;
    }
    const QString folder = outputPathForSourceFile(item->mediaPath());
    const QString extension = outputExtension(*item);
    QString title = FileNameLimit::fittedTitle(item->dstTitle(), extension);
    bool appended = false;
    if (isSamePathAsSource()) {
        // When outputs go beside their sources, the suffix is added if a file with the output's
        // name already exists there. In the other mode below it is added when the output would
        // replace the row's own source.
        if (!endsWithConvertedSuffix(title) && QFileInfo::exists(folder + QLatin1Char('/') + item->dstName())) {
            row.setUnAutoRenamedDstTitle(title);
            // The suffix is joined on after fitting, so its UTF-8 length is passed in as room to
            // be kept for it.
            title = FileNameLimit::fittedTitle(title, extension, kConvertedSuffix.toUtf8().size()) + kConvertedSuffix;
            appended = true;
        }
    } else if (isSameAsSourcePathName(*item) && !endsWithConvertedSuffix(title)) {
        row.setUnAutoRenamedDstTitle(title);
        title = FileNameLimit::fittedTitle(title, extension, kConvertedSuffix.toUtf8().size()) + kConvertedSuffix;
        appended = true;
    }
    // A name must be free in both places: another row's output may not be on disk yet, and a file
    // on disk may belong to no row.
    const auto isFree = [&](const QString& candidate) {
        return !existsOutputFileTitle(candidate, m_mediaNodeArray, &row) &&
               !QFileInfo::exists(fileIn(folder, candidate, extension));
    };
    QString chosen = title;
    if (!isFree(title)) {
        const QString base = baseOfNumberedTitle(title);
        // Counts up until a name is free. With the base "clip", and "clip(1)" already taken, the
        // second round settles on "clip(2)". Each candidate is fitted again, since the number
        // makes it longer.
        for (int number = 1;; ++number) {
            chosen = FileNameLimit::fittedTitle(QStringLiteral("%1(%2)").arg(base).arg(number), extension);
            if (isFree(chosen)) {
                break;
            }
        }
    }
    // After a suffix was added the row already holds the title from before it. Storing `title`
    // here as well would replace that with the suffixed one, and the restore would then leave the
    // suffix in place.
    if (!appended) {
        row.setUnAutoRenamedDstTitle(title);
    }
    row.setDisplayName(chosen);
}

// Goes row by row in list order, since each check reads the titles that the other rows have at
// that moment.
void ConvertingViewCtrl::autoRenameAllItem(const QList<std::shared_ptr<MediaItemViewCtr>>& rows)
{
    for (const auto& row : rows) {
        autoRenameMediaItemView(*row);
    }
}

// Saves the title before changing it, as removeVRSuffix2AllItem puts this saved one back. In both
// ways to start a conversion this runs after the automatic renaming, so the undo has to go the
// other way round: this suffix first, then the rename.
void ConvertingViewCtrl::addVRSuffix2MediaItemView(MediaItemViewCtr& row)
{
    const auto item = row.mediaItem();
    if (item && MediaItemExtended::shouldHandleVRSuffix(*item)) {
        item->setOriginTitleForVR(item->dstTitle());
        row.setDisplayName(MediaItemExtended::dstVRTitle(*item));
    }
}

void ConvertingViewCtrl::addVRSuffix2AllItem(const QList<std::shared_ptr<MediaItemViewCtr>>& rows)
{
    for (const auto& row : rows) {
        // A row that already has a task keeps its title, because the task's output path was built
        // from it.
        if (row->mediaItem() && !row->converterItem()) {
            addVRSuffix2MediaItemView(*row);
        }
    }
}

void ConvertingViewCtrl::removeVRSuffix2AllItem(const QList<std::shared_ptr<MediaItemViewCtr>>& rows)
{
    for (const auto& row : rows) {
        const auto item = row->mediaItem();
        // An empty saved title means no suffix was put on this item, so there is nothing to go
        // back to.
        if (item && MediaItemExtended::shouldHandleVRSuffix(*item) && !item->originTitleForVR().isEmpty()) {
            row->setDisplayName(item->originTitleForVR());
        }
    }
}

// Undoes autoRenameMediaItemView. The kept title is cleared after use, so a second call does
// nothing; an empty or unchanged one leaves the row as it is.
void ConvertingViewCtrl::restoreAutoRenamedDstTitle(MediaItemViewCtr& row)
{
    const auto item = row.mediaItem();
    const QString before = row.unAutoRenamedDstTitle();
    if (item && !before.isEmpty() && before != item->dstTitle()) {
        row.setDisplayName(before);
        row.setUnAutoRenamedDstTitle(QString());
    }
}

void ConvertingViewCtrl::dealWithSameASSourcePath()
{
    for (const auto& row : m_mediaNodeArray) {
        restoreAutoRenamedDstTitle(*row);
    }
}

void ConvertingViewCtrl::makeOutputKeepsOriginalFileCreationDate(const IM_ConvertTask& task)
{
    const auto item = task.mediaItem();
    // With no item, or when the source's date cannot be had, the date stays invalid and the output
    // is not touched.
    const QDateTime created = item ? FileManagerDate::fileCreationDateAtPath(item->mediaPath()) : QDateTime();
    if (created.isValid() && !FileManagerDate::setFileCreationDate(created, task.outputFile())) {
        // The system keeps no settable birth time; the output keeps its own.
        IM_Logger::share().logInfo("%s creation date %s not set on the output", __func__,
                                   qUtf8Printable(created.toString(Qt::ISODate)));
    }
}

// ---- queue run

int32_t ConvertingViewCtrl::convertTaskLimit(const QVariant& setting, bool hasDiscItem)
{
    // One disc item in the list brings the whole queue down to one task at a time, whatever the
    // setting says.
    if (hasDiscItem) {
        return 1;
    }
    bool ok = false;
    const qlonglong number = setting.isValid() ? setting.toLongLong(&ok) : 0;
    // A number from 1 to 8 is taken as it is. An unset value, text that is no number, 0 or 12 all
    // give 2.
    return ok && number >= 1 && number <= 8 ? int32_t(number) : 2;
}

// Each bound is exclusive and the table must stay in rising order, as the first bound above the
// size wins. So 9.9 gives "_0-10M", exactly 10 gives "_10-50M", and 4096 runs past the table to
// "_4G+". Zero or less has the label "_0".
QString ConvertingViewCtrl::sizeClassLabel(double megabytes)
{
    if (megabytes <= 0) {
        return QStringLiteral("_0");
    }
    const std::pair<double, const char*> bounds[] = {{10, "_0-10M"},     {50, "_10-50M"},   {100, "_50-100M"},
                                                     {500, "_100-500M"}, {1024, "_500-1G"}, {2048, "_1-2G"},
                                                     {4096, "_2-4G"}};
    for (const auto& [bound, label] : bounds) {
        if (megabytes < bound) {
            return QString::fromLatin1(label);
        }
    }
    return QStringLiteral("_4G+");
}

// Joins source kind, output extension, size class and length class. "MOV" to "mp4" with 75 MB and
// 400 seconds gives "MOV-MP4_50-100M_5-10m". A length of zero or less ends in "_0".
QString ConvertingViewCtrl::convertFileFormatInfoLabel(const QString& sourceKind, const QString& outputExtension,
                                                       double sizeMegabytes, double lengthSeconds)
{
    QString label = sourceKind + QLatin1Char('-') + outputExtension.toUpper() + sizeClassLabel(sizeMegabytes);
    if (lengthSeconds <= 0) {
        return label + QStringLiteral("_0");
    }
    const std::pair<double, const char*> bounds[] = {{120, "_0-2m"},    {300, "_2-5m"},    {600, "_5-10m"},
                                                     {1800, "_10-30m"}, {3600, "_30-60m"}, {7200, "_60-120m"}};
    for (const auto& [bound, text] : bounds) {
        if (lengthSeconds < bound) {
            return label + QString::fromLatin1(text);
        }
    }
    return label + QStringLiteral("_120m+");
}

// Decides by the title of the format's category, compared exactly. If the manager, the format or
// its category is missing, the title stays empty and the answer is false.
bool ConvertingViewCtrl::currentFormatIsHttpMP4(int32_t formatID)
{
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    const auto format = formats ? formats->formatItemForID(formatID) : nullptr;
    const QString title = format && format->category() ? format->category()->title() : QString();
    return title == QLatin1String("YouTube") || title == QLatin1String("Facebook") || title == QLatin1String("Vimeo");
}

// Reads the preference anew before each start, so a changed number counts from the next start on.
void ConvertingViewCtrl::applyLimitRule()
{
    m_convertTaskManager->setMaxNumOfConvTasks(
        convertTaskLimit(UserDefaults::standard().objectForKey(KUDKeyConvertTaskNumber), isHaveDiscDVDItem()));
}

void ConvertingViewCtrl::startConverterAll()
{
    IM_Logger::share().logInfo("%s Enter", __func__);
    // Set before any task is made: addConvertTaskWithItem reads it to tell a run of the whole list
    // from a single row when it reports usage.
    m_isClickConvertAll = true;
    if (!checkAllSelectedPathOkOrNot()) {
        IM_Logger::share().logInfo("checkAllSelectedPathOkOrNot return no");
        return;
    }
    // No media library to add outputs to here: nothing to ask permission for.
    if (m_blMegerVideo) {
        startMergedRun();
    } else {
        IM_Logger::share().logInfo("no meger video mode");
        clearMergerConvertTask();
        // Works on a copy, because videosCommonConverting takes the refused rows out of the list
        // it is given, and they must stay in m_mediaNodeArray.
        QList<std::shared_ptr<MediaItemViewCtr>> rows = m_mediaNodeArray;
        // Names must be final before the tasks are made, since addConvertTaskWithItem builds the
        // output path from them.
        autoRenameAllItem(rows);
        addVRSuffix2AllItem(rows);
        const bool queued = videosCommonConverting(rows);
        // videosCommonConverting also returns true when every row was refused, so the emptied list
        // is what shows that nothing is running.
        if (queued && !rows.isEmpty()) {
            setOperationLimitforConverting(true);
            setMergeEnabledToDelegate(false);
            m_services.enabledPowersave(false);
        } else {
            // Nothing was started, so no end of batch will come to put the renamed titles back; it
            // is done here.
            dealWithSameASSourcePath();
        }
    }
    sendCollect(QStringLiteral("Convert_All"), QStringLiteral("Convert_All"));
}

void ConvertingViewCtrl::cancelConverterAll()
{
    IM_Logger::share().logInfo("%s Enter _isConvertAllRuning:%d _blMegerVideo:%d", __func__, int(m_isConvertAllRuning),
                               int(m_blMegerVideo));
    // The merged task was never added to the manager, so cancelling the manager would not reach
    // it.
    if (m_blMegerVideo) {
        if (m_mergerTask) {
            m_mergerTask->cancel();
        }
    } else {
        m_convertTaskManager->cancel();
    }
}

// Queues the rows and starts the manager. Refused rows are removed from `rows`, which tells the
// caller what really went in. False means the list was empty from the start; true with an empty
// list means that no row could be queued.
bool ConvertingViewCtrl::videosCommonConverting(QList<std::shared_ptr<MediaItemViewCtr>>& rows)
{
    IM_Logger::share().logInfo("Running in videosCommonConverting cnt = %ld", long(rows.size()));
    if (rows.isEmpty()) {
        return false;
    }
    // The index moves on only past a kept row, because a removal pulls the next one into the same
    // place. With A, B, C and B refused, C is looked at next at index 1 and the list ends as A, C.
    for (qsizetype i = 0; i < rows.size();) {
        if (addConvertTaskWithItem(rows.at(i), false)) {
            ++i;
        } else {
            rows.removeAt(i);
        }
    }
    if (rows.isEmpty()) {
        return true;
    }
    // The limit must be in place before the manager starts handing out work.
    applyLimitRule();
    m_convertTaskManager->start();
    setIsConvertingOrBurn(true);
    return true;
}

// Makes sure the row has a task that can be started, and returns true if so. `askRename` is true
// when a single row is started: the checks and the renaming are then done here, while a run of the
// whole list has already done them for all rows.
bool ConvertingViewCtrl::addConvertTaskWithItem(const std::shared_ptr<MediaItemViewCtr>& row, bool askRename)
{
    const auto item = row ? row->mediaItem() : nullptr;
    if (!item) {
        return false;
    }
    if (askRename && !checkSelectedPathWithItem(*row)) {
        return false;
    }
    row->setSmartConvertHidden(!speedUpConvert());
    // A cancelled or failed task is dropped first, so that the code below makes a new one instead
    // of finding the old one.
    if (const auto old = row->converterItem();
        old && (old->state() == ConvertTaskStateCancelled || old->state() == ConvertTaskStateFailed)) {
        IM_Logger::share().logInfo("%s Reset failed or cancel convertItem", __func__);
        if (deleteConvertTaskWithItem(*row)) {
            row->setConverterStatus(ConverterStatusReady);
        }
    }
    // A row that still has a task gets no second one. A paused or unstarted task is used again and
    // the answer is true; an active one, or one that has already succeeded, keeps the row out of
    // the run.
    if (const auto task = row->converterItem()) {
        IM_Logger::share().logInfo("%s has exists ConvertTask(state:%d)", __func__, int(task->state()));
        if (task->isActive()) {
            IM_Logger::share().logError("%s MediaItemViewCtr task isActive!", __func__);
            return false;
        }
        if (task->isPaused()) {
            row->setConverterStatus(ConverterStatusWaiting);
            return true;
        }
        return task->state() == ConvertTaskStateNotStarted;
    }
    if (askRename) {
        autoRenameMediaItemView(*row);
        addVRSuffix2MediaItemView(*row);
    }
    if (!row->compressParam().isEmpty()) {
        sendCollect(QStringLiteral("Convert_Tools"), QStringLiteral("EnableCompress"));
    }
    // Read after the renaming above, so that the task writes to the new name.
    const QString output = outputPathForSourceFile(item->mediaPath()) + QLatin1Char('/') + item->dstName();
    const bool dvd = isDVDFolder(item->mediaPath());
    const QString sized = dvd ? QFileInfo(item->mediaPath()).absolutePath() : item->mediaPath();
    sendCollect(QStringLiteral("ConvertFileFormatInfo"),
                convertFileFormatInfoLabel(
                    dvd ? QStringLiteral("DVD") : QFileInfo(item->mediaPath()).suffix().toUpper(),
                    outputExtension(*item), double(QFileInfo(sized).size()) / 1048576.0, item->length()));
    if (!m_isClickConvertAll) {
        sendCollect(QStringLiteral("Convert_All"), QStringLiteral("Convert_Single"));
    }
    // The row is passed along as the task's delegate; clearConvertTaskManager takes it off again.
    const auto task = m_services.createConvertTask(item, output, row);
    if (!task) {
        // The row cannot be converted: it says so and stays out of the run, its title as it was.
        IM_Logger::share().logError("%s createConvertTask Failed! outputPath:%s", __func__, qUtf8Printable(output));
        row->setConverterStatus(ConverterStatusFailed);
        // The titles are undone in reverse order, the VR suffix before the automatic name.
        removeVRSuffix2AllItem({row});
        restoreAutoRenamedDstTitle(*row);
        return false;
    }
    task->setAccelerateDisabled(!speedUpConvert());
    task->setHttpMp4Repair(currentFormatIsHttpMP4(item->formatId()));
    task->setSupportMetadata(item->supportMetadata());
    task->setExportSubtitle(row->isExportSubtitle());
    m_convertTaskManager->addTask(task);
    row->setConverterItem(task);
    row->setConverterStatus(ConverterStatusWaiting);
    // Counts new tasks alone: a row whose old task is used again has returned before this point.
    DockProcessSetter::sharedDockProcessSetter().dockAddNumber(1);
    return true;
}

// Separates a task from its row and from the manager. Returns true when the row has no task
// afterwards, and false when the task has begun and not yet stopped, in which case nothing is
// changed.
bool ConvertingViewCtrl::deleteConvertTaskWithItem(MediaItemViewCtr& row)
{
    const auto task = row.converterItem();
    if (!task) {
        return true;
    }
    if (!task->isStop() && task->state() != ConvertTaskStateNotStarted) {
        IM_Logger::share().logInfo("%s IM_ConvertTask is not stop, state:%d", __func__, int(task->state()));
        return false;
    }
    row.setConverterItem(nullptr);
    m_convertTaskManager->removeTask(task);
    // A caller further up may still be using the task: it goes at the end of this event.
    QTimer::singleShot(0, this, [task] {});
    return true;
}

// Frees every row from its task and empties the manager. The rows are removed as delegates too, so
// a task that someone else still holds no longer reports to them.
void ConvertingViewCtrl::clearConvertTaskManager()
{
    IM_Logger::share().logInfo("%s Enter", __func__);
    for (const auto& row : m_mediaNodeArray) {
        if (const auto task = row->converterItem()) {
            row->setConverterItem(nullptr);
            row->setConverterStatus(ConverterStatusReady);
            task->removeDelegate(row.get());
        }
    }
    m_convertTaskManager->clear();
    IM_Logger::share().logInfo("%s Leave", __func__);
}

void ConvertingViewCtrl::setOperationLimitforConverting(bool limit)
{
    if (m_delegate) {
        m_delegate->convertingViewChangeConvertState(this, limit);
    }
}

// Switching merging off goes straight through. Switching it on is ignored while any row's task is
// active or paused, so the end of one row does not open it up while another is still under way.
void ConvertingViewCtrl::setMergeEnabledToDelegate(bool enabled)
{
    if (enabled) {
        for (const auto& row : m_mediaNodeArray) {
            if (const auto task = row->converterItem(); task && (task->isActive() || task->isPaused())) {
                IM_Logger::share().logInfo("%s ConvertLit has not finish/cancel task need convert", __func__);
                return;
            }
        }
    }
    if (m_delegate) {
        m_delegate->convertingViewChangeMergeEnabled(this, enabled);
    }
}

// Finds the row by the identity of the task object. The result is null when the row has left the
// list or let go of the task, so callers must test it.
std::shared_ptr<MediaItemViewCtr> ConvertingViewCtrl::getMediaItemViewCtrlByTask(const IM_ConvertTask* task) const
{
    if (!task) {
        return nullptr;
    }
    for (const auto& row : m_mediaNodeArray) {
        if (row->converterItem().get() == task) {
            return row;
        }
    }
    IM_Logger::share().logInfo("%s Not find mediaItemViewCtrl with task:%s", __func__,
                               qUtf8Printable(task->outputFile()));
    return nullptr;
}

// Touches just the rows still waiting, which are the ones whose turn never came; finished, failed
// and cancelled rows keep showing their result.
void ConvertingViewCtrl::resetMediaItemViewListStatus()
{
    for (const auto& row : m_mediaNodeArray) {
        if (row->converterStatus() == ConverterStatusWaiting) {
            row->setConverterStatus(ConverterStatusReady);
        }
    }
}

// Disc titles and chapters are reported under a category of their own.
void ConvertingViewCtrl::sendResultEvent(const IM_ConvertTask& task, const QString& result) const
{
    const auto item = task.mediaItem();
    const bool disc = item && (item->isDVDTitle() || item->isDVDChapter());
    sendCollect(disc ? QStringLiteral("DVDRipState") : QStringLiteral("Convert_State"), result);
}

void ConvertingViewCtrl::sendEditFeatureEvents(const IM_ConvertTask& task) const
{
    const auto item = task.mediaItem();
    if (!item) {
        return;
    }
    const tagMediaInfo& record = *item->mediaInfo();
    const tagEffectData& effect = *item->effect();
    const tagRECT& crop = *item->cropRect();
    const ID3Info& tags = *item->id3Info();
    // Sums the kept sections for the trim test below. One section covering a 60 second clip in
    // full is no trim; one of 59.5 seconds is, and so are two or more sections of any length. The
    // small tolerance absorbs rounding in the sum.
    double kept = 0;
    for (const auto& section : item->trimSections()) {
        kept += section ? section->length() : 0;
    }
    // Each entry fires when its setting differs from the neutral one: a crop rectangle other than
    // the full frame, a volume other than 100, a selected subtitle index of 0 or more.
    const struct {
        bool condition;
        const char* action;
        const char* label;
    } events[] = {
        {task.isAccelerate(), "Convert_Tools", "GPUAcceleration"},
        {record.bVideoCopied != 0, "Convert_Tools", "LosslessConversion"},
        {!tags.artist.isEmpty() || !tags.title.isEmpty(), "Convert_Tools", "Metadata"},
        {effect.enhance != 0, "Convert_Edit", "Convert_Effect_EnhanceVideo"},
        {effect.brightness != 0 || effect.contrast != 0 || effect.saturation != 0 || effect.onlyCopied != 0 ||
             effect.deinterlace != 0 || !effect.effectID.isEmpty(),
         "Convert_Edit", "Convert_Effect"},
        {crop.left != 0 || crop.top != 0 || crop.right != item->width() || crop.bottom != item->height(),
         "Convert_Edit", "Convert_Crop"},
        {item->enableWatermark(), "Convert_Edit", "Convert_Watermark"},
        {effect.volume != 100, "Convert_Edit", "Convert_Audio"},
        {item->useExternalSubtitle() || item->indexOfSelectedSubtitle() >= 0, "Convert_Edit", "Convert_Subtitle"},
        {!item->trimSections().isEmpty() &&
             (item->trimSections().size() > 1 || std::abs(kept - item->length()) > 0.000001),
         "Convert_Edit", "Convert_Trim"},
    };
    for (const auto& event : events) {
        if (event.condition) {
            sendCollect(QString::fromLatin1(event.action), QString::fromLatin1(event.label));
        }
    }
}

// The format is noted when the task starts, so it counts as recently used even if the conversion
// later fails or is cancelled.
void ConvertingViewCtrl::mediaConvertMgrStartTask(IM_ConvertTask& task)
{
    const auto item = task.mediaItem();
    EncFormatMgr* formats = EncFormatMgr::sharedManager();
    if (item && formats && !formats->setRecentlyFormatForID(item->formatId())) {
        IM_Logger::share().logError("%s setRecentlyFormatForID:%d return NULL", __func__, int(item->formatId()));
    }
}

void ConvertingViewCtrl::mediaConvertMgrEndTask(IM_ConvertTask& task)
{
    if (task.isSupportAccelerate()) {
        IM_Logger::share().logError("%s Support Accelerate, And Accelerate is %s", __func__,
                                    task.isAccelerate() ? "Successed" : "Failed");
    }
    ++m_nConvertCount;
    sendEditFeatureEvents(task);
    if (m_blMegerVideo) {
        IM_Logger::share().logError("%s Merge don't use IM_ConvertTaskManager!", __func__);
        return;
    }
    // Held to the end: removing the row is the last step.
    const auto row = getMediaItemViewCtrlByTask(&task);
    // For a row started on its own, merging is opened again here. In a run of the whole list that
    // waits for mediaConvertMgrEndAllTasks.
    if (row && !m_isConvertAllRuning) {
        row->setIsConvertOrBurn(false);
        setMergeEnabledToDelegate(true);
    }
    const ConvertTaskState state = task.state();
    // A cancelled task is counted in mediaConvertMgrCanceledTask instead.
    if (state != ConvertTaskStateCancelled) {
        DockProcessSetter::sharedDockProcessSetter().dockFinishOneWithEndWhenAllFinished();
    }
    const bool compressed = row && !row->compressParam().isEmpty();
    if (state == ConvertTaskStateSucceeded) {
        sendResultEvent(task, QStringLiteral("Success"));
        // Told before the title is restored and before the row may be removed, while the row still
        // has its task.
        if (m_delegate && row) {
            m_delegate->convertingViewConverterFinish(this, row->converterItem());
        }
    } else if (state == ConvertTaskStateFailed) {
        sendResultEvent(task, QStringLiteral("Failed"));
    }
    if (compressed && state == ConvertTaskStateSucceeded) {
        const auto item = task.mediaItem();
        sendCollect(QStringLiteral("Comvert_Compress"), QStringLiteral("Success"));
        if (item) {
            const tagEncodeParamEx& param = *item->encodeParam();
            const int64_t sourceRate = item->mediaFileInfo() ? item->mediaFileInfo()->bitRate() : 0;
            // Reads as extension, source size, output size, source rate and output rate:
            // "MP4_1920*1080-1280*720_5000-2000". The source rate is 0 when the item has no file
            // info.
            sendCollect(QStringLiteral("compress_info"), QStringLiteral("%1_%2*%3-%4*%5_%6-%7")
                                                             .arg(outputExtension(*item).toUpper())
                                                             .arg(item->width())
                                                             .arg(item->height())
                                                             .arg(param.video.width)
                                                             .arg(param.video.height)
                                                             .arg(sourceRate)
                                                             .arg(param.video.bitRate));
        }
    } else if (compressed && state == ConvertTaskStateFailed) {
        sendCollect(QStringLiteral("Comvert_Compress"), QStringLiteral("Failed"));
    }
    makeOutputKeepsOriginalFileCreationDate(task);
    if (row) {
        restoreAutoRenamedDstTitle(*row);
        // Only a success takes the source out of the list; a failed row stays there and can be
        // started again.
        if (state == ConvertTaskStateSucceeded && UserDefaults::standard().boolForKey(KUDKeyConvertRemoveSrcFileItem)) {
            mediaItemWillDelete(row.get(), false);
        }
    }
}

void ConvertingViewCtrl::mediaConvertMgrCanceledTask(IM_ConvertTask& task)
{
    IM_Logger::share().logInfo("%s Enter task state:%d", __func__, int(task.state()));
    const auto row = getMediaItemViewCtrlByTask(&task);
    const bool compressed = row && !row->compressParam().isEmpty();
    if (row) {
        // A row that was marked for deletion while its task ran is removed now that the task has
        // stopped. The local `row` keeps it alive until this method returns.
        if (row->isWillDelete()) {
            mediaItemWillDelete(row.get());
        } else {
            row->setConverterStatus(ConverterStatusCancelled);
        }
    }
    DockProcessSetter::sharedDockProcessSetter().dockFinishOneWithEndWhenAllFinished();
    sendResultEvent(task, QStringLiteral("Cancel"));
    if (compressed) {
        sendCollect(QStringLiteral("Comvert_Compress"), QStringLiteral("Cancel"));
    }
}

void ConvertingViewCtrl::mediaConvertMgrEndAllTasks()
{
    IM_Logger::share().logInfo("%s Enter", __func__);
    mediaConvertAllEnd();
    setMergeEnabledToDelegate(true);
}

// Closes a batch, whether it was a queue or a merged run. The VR suffix comes off before the
// automatic names are restored, the reverse of the order in which they were put on.
void ConvertingViewCtrl::mediaConvertAllEnd()
{
    IM_Logger::share().logInfo("%s Enter", __func__);
    removeVRSuffix2AllItem(m_mediaNodeArray);
    setIsConvertingOrBurn(false);
    resetMediaItemViewListStatus();
    setOperationLimitforConverting(false);
    dealWithSameASSourcePath();
    if (UserDefaults::standard().boolForKey(KUDKeyGeneralAlertSound)) {
        m_services.playFinishedSound();
    }
    // Whatever the batch's result: the after-tasks action gives the sleep inhibitor back.
    checkAndSendTasksHaveFinished();
    IM_Logger::share().logInfo("%s Leave", __func__);
}

// ---- one row

void ConvertingViewCtrl::mediaItemStartConverter(MediaItemViewCtr* rawRow)
{
    // Turns the raw pointer into the list's shared one; if there is none, the request is ignored.
    const auto row = sharedRow(rawRow);
    if (!row) {
        return;
    }
    // Cleared before the task is made, so that this start is reported as a single one.
    m_isClickConvertAll = false;
    IM_Logger::share().logInfo("%s Enter converterstatus_:%d", __func__, int(row->converterStatus()));
    if (!addConvertTaskWithItem(row, true)) {
        return;
    }
    applyLimitRule();
    // The task may be new, or a paused or unstarted one that addConvertTaskWithItem found on the
    // row.
    m_convertTaskManager->startWithSingleTask(row->converterItem());
    setMergeEnabledToDelegate(false);
    row->setIsConvertOrBurn(true);
    m_services.enabledPowersave(false);
}
