/*
 * Takes a record through one conversion and keeps its file, its stored row and its listeners in
 * step with the result. setConverterItem attaches the task, the start message resets the progress,
 * progress messages move it forward, and the end message settles the status, lets
 * finishConvertAfterDoSomething place the output and write the store, then tells the listeners and
 * detaches. All of this shares m_state under m_mutex. An accessor locks for one field only, so
 * code that needs several fields to change together takes the lock itself, and calls to the task,
 * the file system and the listeners are made with the lock released.
 */
#include "DataModule/Download/Model/DownloadedItem.h"

#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadedItemListener.h"
#include "DataModule/Download/Model/MediaTypeResource.h"
#include "DataModule/Download/Model/ModelPaths.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Platform/FileNameLimit.h"
#include "Platform/KeyedClassRegistry.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/IM_ConvertTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>
#include <mutex>

Q_LOGGING_CATEGORY(lcDownloadedItem, "castravo.downloadeditem")

namespace {

// The translation context is fixed here, so translated texts must be filed under "DownloadedItem"
// to be found.
QString tr(const char* text)
{
    return QCoreApplication::translate("DownloadedItem", text);
}

// The status text of a running conversion for `seconds` left.
QString remainingTimeText(uint64_t seconds)
{
    // The exact values 3600 and 60 have their own singular texts, so each range starts just above
    // them: 5400 gives "1.5 hours remaining" and 90 gives "1.5 minutes remaining".
    if (seconds > 3600) {
        // The translated text is itself the format string, so a translation must keep the same
        // placeholder: a double here, an int for the seconds.
        return QString::asprintf(qUtf8Printable(tr("%0.1f hours remaining")), double(seconds) / 3600.0);
    }
    if (seconds == 3600) {
        return tr("1 hour remaining");
    }
    if (seconds > 60) {
        return QString::asprintf(qUtf8Printable(tr("%0.1f minutes remaining")), double(seconds) / 60.0);
    }
    if (seconds == 60) {
        return tr("1 minute remaining");
    }
    if (seconds >= 2) {
        return QString::asprintf(qUtf8Printable(tr("%d seconds remaining")), int(seconds));
    }
    // Reached for 1 and also for 0, so a conversion about to end never shows zero seconds.
    return tr("1 second remaining");
}

// The Trash keeps "<name>.trashinfo" beside each file, and a "-NNNN" suffix when the name is
// taken. Longer names never fit a file system's 255 bytes, and QFile::moveToTrash then retries
// without end; such a file counts as one the Trash refused.
bool fitsTheTrash(const QString& fileName)
{
    constexpr qsizetype kNameMax = 255;
    // The longest addition is 15 bytes, the terminating null not counted, which leaves 240 bytes
    // for the file's own name.
    constexpr qsizetype kTrashBookkeeping = qsizetype(sizeof("-0000.trashinfo")) - 1;
    // The limit is on encoded bytes, not characters: in UTF-8, 100 characters of three bytes each
    // make 300 and do not fit.
    return QFile::encodeName(fileName).size() + kTrashBookkeeping <= kNameMax;
}

bool samePath(const QString& a, const QString& b)
{
    // An empty path matches nothing, not even another empty one; QFileInfo would otherwise resolve
    // it against the working directory. The comparison is by text after cleaning, so "/a/x/../b"
    // equals "/a/b", but symbolic links are not followed and neither file has to exist.
    return !a.isEmpty() && !b.isEmpty() &&
           QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The free-name rule, where the file at `treatAsFree` (the output about to be renamed) does not
// count as taking its own name.
QString freeFileName(const QString& path, const QString& treatAsFree)
{
    // With an empty treatAsFree, samePath is false and any existing file counts as taken.
    const auto taken = [&](const QString& candidate) {
        return QFileInfo::exists(candidate) && !samePath(candidate, treatAsFree);
    };
    // A free path is returned untouched, so "clip(3)" keeps its number unless that very name is in
    // use.
    if (!taken(path)) {
        return path;
    }
    QString base = ModelPaths::fileNameWithoutExtension(path);
    const qsizetype open = base.lastIndexOf(QLatin1Char('('));
    // The parenthesis must not be the first character, or a name such as "(3)" would lose its
    // whole base.
    if (open > 0 && base.endsWith(QLatin1Char(')'))) {
        const QString number = base.mid(open + 1, base.size() - open - 2);
        // For "clip(3)" the parenthesis is at 4 and the size is 7, so this takes the one character
        // at 5. Only ASCII digits count as a number, so "clip(live)" keeps its ending; "clip()"
        // loses its own, since an empty range passes the test.
        if (std::all_of(number.cbegin(), number.cend(),
                        [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
            base = base.left(open);
        }
    }
    const QString extension = ModelPaths::pathExtension(path);
    const QString folder = ModelPaths::deletingLastPathComponent(path);
    for (int n = 1;; ++n) {
        // The number is added before the name is fitted to the length limit, and the fitted name
        // is the one tested below, so the name checked is exactly the name returned.
        const QString name = FileNameLimit::fitted(QStringLiteral("%1(%2)").arg(base).arg(n), extension);
        const QString candidate = ModelPaths::appendingPathComponent(folder, name);
        if (!taken(candidate) || n == std::numeric_limits<int>::max()) {
            return candidate;
        }
    }
}

} // namespace

DownloadedItem::DownloadedItem() = default;

DownloadedItem::DownloadedItem(KeyedUnarchiver& coder) : FileInfoItem(coder) {}

DownloadedItem::DownloadedItem(const FileInfoItem& item)
{
    setArchivedFields(copiedFields(item));
}

DownloadedItem::~DownloadedItem()
{
    // No lock: nobody else can reach a record that is being destroyed.
    if (auto task = m_state.converterItem.lock()) {
        // The raw pointer identifies this record because weak_from_this has already expired by the
        // time the destructor runs.
        task->removeDelegate(this);
    }
}

void DownloadedItem::registerKeyedClasses()
{
    static std::once_flag once;
    // call_once also makes a second thread wait until the first has registered both classes.
    std::call_once(once, [] {
        KeyedClassRegistry::shared().registerClass<FileInfoItem>(FileInfoItem::kClassName);
        KeyedClassRegistry::shared().registerClass<DownloadedItem>(kClassName);
    });
}

QString DownloadedItem::className() const
{
    return kClassName;
}

QStringList DownloadedItem::classHierarchy() const
{
    // Ordered from the most derived class to the root.
    return {kClassName, FileInfoItem::kClassName, QStringLiteral("NSObject")};
}

QString DownloadedItem::fileSuffix() const
{
    // Derived from filePath on each call, so it follows a conversion that renames the file.
    return ModelPaths::pathExtension(filePath());
}

QDateTime DownloadedItem::addDate() const
{
    return read(&State::addDate);
}

void DownloadedItem::setAddDate(const QDateTime& date)
{
    write(&State::addDate, date);
}

QString DownloadedItem::playlistName() const
{
    return read(&State::playlistName);
}

void DownloadedItem::setPlaylistName(const QString& name)
{
    write(&State::playlistName, name);
}

QString DownloadedItem::playlistUId() const
{
    return read(&State::playlistUId);
}

void DownloadedItem::setPlaylistUId(const QString& uid)
{
    write(&State::playlistUId, uid);
}

int64_t DownloadedItem::playlistIndex() const
{
    return read(&State::playlistIndex);
}

void DownloadedItem::setPlaylistIndex(int64_t index)
{
    write(&State::playlistIndex, index);
}

QStringList DownloadedItem::videoPaths() const
{
    return read(&State::videoPaths);
}

void DownloadedItem::setVideoPaths(const QStringList& paths)
{
    write(&State::videoPaths, paths);
}

int32_t DownloadedItem::percent() const
{
    return read(&State::percent);
}

void DownloadedItem::setPercent(int32_t percent)
{
    write(&State::percent, percent);
}

QString DownloadedItem::taskStateStr() const
{
    return read(&State::taskStateStr);
}

void DownloadedItem::setTaskStateStr(const QString& text)
{
    write(&State::taskStateStr, text);
}

QString DownloadedItem::task2StateStr() const
{
    return read(&State::task2StateStr);
}

void DownloadedItem::setTask2StateStr(const QString& text)
{
    write(&State::task2StateStr, text);
}

uint64_t DownloadedItem::taskStatus() const
{
    return read(&State::taskStatus);
}

void DownloadedItem::setTaskStatus(uint64_t status)
{
    write(&State::taskStatus, status);
}

int32_t DownloadedItem::status() const
{
    return read(&State::status);
}

void DownloadedItem::setStatus(int32_t status)
{
    write(&State::status, status);
}

bool DownloadedItem::isAddToItunes() const
{
    return read(&State::isAddToItunes);
}

void DownloadedItem::setIsAddToItunes(bool value)
{
    write(&State::isAddToItunes, value);
}

QVariantMap DownloadedItem::convertParam() const
{
    return read(&State::convertParam);
}

void DownloadedItem::setConvertParam(const QVariantMap& param)
{
    write(&State::convertParam, param);
}

QString DownloadedItem::covertedFilePath() const
{
    return read(&State::covertedFilePath);
}

void DownloadedItem::setCovertedFilePath(const QString& path)
{
    write(&State::covertedFilePath, path);
}

bool DownloadedItem::isDownAndConvertOneMode() const
{
    return read(&State::isDownAndConvertOneMode);
}

void DownloadedItem::setIsDownAndConvertOneMode(bool value)
{
    write(&State::isDownAndConvertOneMode, value);
}

std::shared_ptr<IM_ConvertTask> DownloadedItem::converterItem() const
{
    QMutexLocker lock(&m_mutex);
    // The caller gets an owning reference, so the task cannot be destroyed while it is being used.
    return m_state.converterItem.lock();
}

void DownloadedItem::setConverterItem(const std::shared_ptr<IM_ConvertTask>& task)
{
    std::shared_ptr<IM_ConvertTask> previous;
    {
        QMutexLocker lock(&m_mutex);
        // The old task is kept in a local so that it can be told after the lock is released.
        previous = m_state.converterItem.lock();
        m_state.converterItem = task;
        // Attaching and going to Waiting happen under one lock, so no reader sees the new task
        // with the old status. Passing null detaches and leaves the status as it was.
        if (task) {
            m_state.taskStatus = DownloadedItemTaskStatusWaiting;
        }
    }
    // A task that is replaced no longer reports into this record.
    if (previous && previous != task) {
        // Attaching the same task again skips this, or the record would remove itself from the
        // task it is about to join.
        previous->removeDelegate(this);
    }
    if (task) {
        task->addDelegate(weak_from_this());
    }
}

QString DownloadedItem::percentString() const
{
    return QString::asprintf("%d%%", percent());
}

bool DownloadedItem::isAudioFile() const
{
    const QString extension = fileSuffix();
    // Case is ignored, so "MP3" matches "mp3"; a file without an extension is never audio.
    return !extension.isEmpty() && g_AudioTypeArray().contains(extension, Qt::CaseInsensitive);
}

void DownloadedItem::deleteFileToTrash(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo info(path);
    // exists() follows a symbolic link, so a link whose target is gone reports false; the second
    // test lets such a link still be removed.
    if (!info.exists() && !info.isSymLink()) {
        return;
    }
    // The length test must come first, since moveToTrash may not return for a name that is too
    // long.
    if (fitsTheTrash(info.fileName()) && QFile::moveToTrash(path)) {
        return;
    }
    qCWarning(lcDownloadedItem, "move %s to trash failed!!!", qUtf8Printable(path));
    // The fallback deletes for good. A failure here is only logged, so the caller is not told that
    // the file is still there.
    if (!QFile::remove(path)) {
        qCWarning(lcDownloadedItem) << "cannot delete" << path << "either";
    }
}

QString DownloadedItem::getUnUsedLocalFileName(const QString& path)
{
    return freeFileName(path, QString());
}

void DownloadedItem::addDelegate(const std::shared_ptr<DownloadedItemListener>& listener)
{
    if (!listener) {
        return;
    }
    QMutexLocker lock(&m_mutex);
    auto& listeners = m_state.listeners;
    // Expired entries are swept on each registration, so the list does not grow as rows come and
    // go.
    listeners.erase(
        std::remove_if(listeners.begin(), listeners.end(), [](const auto& entry) { return entry.expired(); }),
        listeners.end());
    // Compared by object, so registering again changes neither the list nor the listener's place
    // in the calling order.
    const bool known =
        std::any_of(listeners.begin(), listeners.end(), [&](const auto& entry) { return entry.lock() == listener; });
    if (!known) {
        listeners.push_back(listener);
    }
}

void DownloadedItem::removeDelegate(const DownloadedItemListener* listener)
{
    QMutexLocker lock(&m_mutex);
    auto& listeners = m_state.listeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [&](const auto& entry) {
                                       const auto alive = entry.lock();
                                       // Expired entries go as well. This also covers a listener
                                       // that calls from its own destructor: its weak reference no
                                       // longer locks, so its entry is removed without a pointer
                                       // match.
                                       return !alive || alive.get() == listener;
                                   }),
                    listeners.end());
}

DownloadedItem::Listeners DownloadedItem::liveListeners() const
{
    Listeners live;
    QMutexLocker lock(&m_mutex);
    live.reserve(m_state.listeners.size());
    // The owning copies let listeners be called without the lock, so a listener may read this
    // record or register and unregister during its call.
    for (const auto& entry : m_state.listeners) {
        if (auto listener = entry.lock()) {
            live.push_back(std::move(listener));
        }
    }
    return live;
}

void DownloadedItem::releaseOnGuiThread(Listeners&& listeners)
{
    // On the GUI thread the caller's own vector can drop the references when it goes out of scope.
    if (listeners.empty() || MainQueue::isMainThread()) {
        return;
    }
    // The list may have dropped a listener (a node, which owns its row and perhaps this record)
    // while it was being called; its last reference is then this one, and it must not end here.
    MainQueue::async([held = std::move(listeners)]() mutable { held.clear(); });
}

void DownloadedItem::notifyStateChanged()
{
    // The list is fixed at this point: a listener added during the loop waits for the next change,
    // and one removed during it may still be called this time.
    Listeners listeners = liveListeners();
    for (const auto& listener : listeners) {
        listener->taskDidChangeState(*this);
    }
    releaseOnGuiThread(std::move(listeners));
}

void DownloadedItem::notifyProgressChanged(int32_t percent)
{
    Listeners listeners = liveListeners();
    for (const auto& listener : listeners) {
        listener->taskDidChangeProgress(*this, percent);
    }
    releaseOnGuiThread(std::move(listeners));
}

void DownloadedItem::forgetConvertedFile()
{
    // The engine leaves no partial output behind, so whatever lies at the converted path is the
    // user's own (an earlier output of that name, say): it stays where it is.
    setCovertedFilePath(QString());
}

void DownloadedItem::detachFromTask(IM_ConvertTask* task)
{
    {
        QMutexLocker lock(&m_mutex);
        m_state.converterItem.reset();
    }
    // Done after the lock is released, like the other calls into the task.
    if (task != nullptr) {
        task->removeDelegate(this);
    }
}

void DownloadedItem::finishConvertAfterDoSomething(IM_ConvertTask& task)
{
    const QString output = task.outputFile();
    // Without an output file the path, resolution and size stay as they were, but the record is
    // still written and marked converted below.
    if (!output.isEmpty() && QFileInfo::exists(output)) {
        QString outputNow = output;
        if (isDownAndConvertOneMode()) {
            const QString download = filePath();
            QString base = ModelPaths::fileNameWithoutExtension(download);
            // A record without a usable file path falls back to the output's own name.
            if (base.isEmpty()) {
                base = ModelPaths::fileNameWithoutExtension(output);
            }
            const QString extension = ModelPaths::pathExtension(output);
            // The folder and extension come from the output, only the name from the download:
            // "/in/song.webm" with output "/out/tmp.mp4" gives "/out/song.mp4".
            const QString wanted =
                ModelPaths::appendingPathComponent(ModelPaths::deletingLastPathComponent(output),
                                                   extension.isEmpty() ? base : base + QLatin1Char('.') + extension);
            // Chosen while the download is still in place, so an output of the same folder and
            // extension takes the "(1)" name instead of the download's.
            const QString target = freeFileName(wanted, output);

            QFile outputFile(output);
            // QFile::rename does not overwrite, so a file that appeared at the target meanwhile
            // makes it fail. The download and the file path are then left alone, and the output
            // stays where the engine wrote it.
            if (samePath(target, output) || outputFile.rename(target)) {
                // If the target is the download's own path, the file there is now the output, and
                // trashing it would lose the result.
                if (!samePath(download, target)) {
                    deleteFileToTrash(download);
                }
                setFilePath(target);
                outputNow = target;
            } else {
                IM_Logger::share().logInfo("sDownAndConvertOneMode : %s error:%s", qUtf8Printable(target),
                                           qUtf8Printable(outputFile.errorString()));
            }
            // Set after a failed rename too, when it still names the output's original place.
            setCovertedFilePath(outputNow);
        }

        const std::shared_ptr<IM_MediaItem> mediaItem = task.mediaItem();
        // A task without a media item gives resolution 0.
        setResolution(mediaItem ? int32_t(MediaItemExtended::dstResolutionSize(*mediaItem).height()) : 0);
        int64_t size = int64_t(MediaItemExtended::getFileSize(outputNow));
        // Read again because filePath may have just changed. When that file exists, its size on
        // disk replaces the one measured from the output.
        const QFileInfo current(filePath());
        if (current.exists()) {
            size = current.size();
        }
        setVideoSize(size);
    }
    // Written after the path, resolution and size are set, so the store receives the final values.
    // A failed write is logged and does not undo the conversion.
    if (!writeToStore()) {
        IM_Logger::share().logInfo("DownloadedItem converter: the store keeps no row %d for %s", downloadID(),
                                   qUtf8Printable(LoggedValue::capped(filePath())));
    }
    setStatus(5);
}

bool DownloadedItem::writeToStore()
{
    DataBaseManager& store = DataBaseManager::defaultManager();
    // Identifiers start above zero, so zero or less means the record has no row yet.
    if (downloadID() <= 0) {
        return store.insertDownloadedItem(*this) > 0;
    }
    return store.updateDownloadedItem(*this);
}

void DownloadedItem::mediaConvertStartTask(IM_ConvertTask& /*task*/)
{
    IM_Logger::share().logInfo("DownloadedItem converter start:%s", qUtf8Printable(LoggedValue::capped(filePath())));
    {
        QMutexLocker lock(&m_mutex);
        // Both counters restart together: with an old previousPercent of 100, the progress check
        // would drop the reports of a second run until it reached 100 again.
        m_state.previousPercent = 0;
        m_state.percent = 0;
        m_state.taskStatus = DownloadedItemTaskStatusWaiting;
    }
    notifyStateChanged();
}

void DownloadedItem::mediaConvertProgressTask(IM_ConvertTask& task)
{
    const int32_t progress = task.progressPercent();
    // The task is asked before the lock is taken. In any state other than converting the text is
    // empty, so no stale remaining time is shown.
    const QString text =
        task.state() == ConvertTaskStateConverting ? remainingTimeText(task.tmRemain()) : QStringLiteral("");
    {
        QMutexLocker lock(&m_mutex);
        // Set before the check below, so even a dropped report moves the record from Waiting to
        // Running.
        m_state.taskStatus = DownloadedItemTaskStatusRunning;
        // Progress never moves backwards: after 40, a report of 38 changes nothing more and
        // reaches no listener. An equal value passes, so the remaining time keeps updating while
        // the percent stands still.
        if (progress < m_state.previousPercent) {
            return;
        }
        m_state.previousPercent = progress;
        m_state.percent = progress;
        m_state.taskStateStr = text;
    }
    notifyProgressChanged(progress);
}

void DownloadedItem::mediaConvertWillPauseTask(IM_ConvertTask& /*task*/) {}

void DownloadedItem::mediaConvertWillExportToiTunes(IM_ConvertTask& /*task*/)
{
    IM_Logger::share().logInfo("mediaConvertWillExportToiTunes");
}

void DownloadedItem::clearRequestedStatus()
{
    // A run that did not succeed leaves nothing converting: delete, play and the after-tasks
    // action must not keep waiting for it.
    QMutexLocker lock(&m_mutex);
    // Only a pending request is taken back; a 5 from an earlier successful conversion stays.
    if (m_state.status == 1) {
        m_state.status = 0;
    }
}

void DownloadedItem::mediaConvertEndTask(IM_ConvertTask& task)
{
    switch (task.state()) {
    case ConvertTaskStateCancelled:
        IM_Logger::share().logInfo("DownloadedItem converter Stop:%s", qUtf8Printable(LoggedValue::capped(filePath())));
        // Cancelling returns the record to having no task and also drops the settings and the
        // status text.
        setTaskStatus(DownloadedItemTaskStatusNone);
        forgetConvertedFile();
        setConvertParam({});
        setTaskStateStr(QString());
        clearRequestedStatus();
        break;
    case ConvertTaskStateFailed:
        IM_Logger::share().logInfo("DownloadedItem converter failed:%s",
                                   qUtf8Printable(LoggedValue::capped(filePath())));
        // Unlike a cancelled run, a failed one keeps convertParam and the last status text.
        setTaskStatus(DownloadedItemTaskStatusFailed);
        forgetConvertedFile();
        clearRequestedStatus();
        break;
    case ConvertTaskStateSucceeded:
        IM_Logger::share().logInfo("DownloadedItem converter Finished:%s",
                                   qUtf8Printable(LoggedValue::capped(filePath())));
        {
            const QString output = task.outputFile();
            QMutexLocker lock(&m_mutex);
            // The final values are set under one lock, so a reader cannot see Finished with an old
            // percent or path. They come before the finishing step, so the record it hands to the
            // store already reads as converted.
            m_state.status = 5;
            m_state.taskStatus = DownloadedItemTaskStatusFinished;
            m_state.percent = 100;
            // Provisional in download-then-convert mode, where the finishing step replaces it with
            // the renamed path.
            m_state.covertedFilePath = output;
            m_state.convertParam.clear();
        }
        finishConvertAfterDoSomething(task);
        // The scheduler's observer touches windows; the engine may end a task on any thread.
        NotificationCenter::defaultCenter().postNotificationOnMainThread(kTimeForScheduledTask);
        break;
    // Another state changes no field here, but the listeners are still told and the task is still
    // detached.
    default:
        break;
    }
    notifyStateChanged();
    detachFromTask(&task);
}
