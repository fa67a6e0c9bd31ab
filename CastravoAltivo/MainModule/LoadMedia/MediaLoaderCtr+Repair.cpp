// Damaged disc files are repaired into the per-user cache before they are loaded.

#include "MainModule/LoadMedia/MediaLoaderCtr.h"

#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "MainModule/LoadMedia/LoadMediaConstants.h"
#include "Platform/AppPaths.h"
#include "Platform/AtomicFile.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaRepair.h"
#include "Questrel/QVMediaRepairDelegate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMetaObject>
#include <QProcess>

#include <algorithm>

// Shared by all loaders of the process. The GUI thread resets both in showVOBRepairAlert, the
// batch's thread then writes them, and doRepairVOBFileOnMainProgress reads them, so they are
// atomic.
std::atomic<uint32_t> MediaLoaderCtr::g_iVobTotalCount{0};
std::atomic<int32_t> MediaLoaderCtr::g_iVobTotalProgress{0};

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Stays empty until setVOBRepairer fills it; the batch tests for that and then runs a
// QVMediaRepair job itself.
MediaLoaderCtr::VOBRepairer& customRepairer()
{
    static MediaLoaderCtr::VOBRepairer repairer;
    return repairer;
}

// Passes a job's progress on; called on the job's thread.
class RepairProgressRelay : public QVMediaRepairDelegate {
public:
    explicit RepairProgressRelay(std::function<void(double)> progress) : m_progress(std::move(progress)) {}
    void mediaRepairDidUpdateProgress(QVMediaRepair* repair) override { m_progress(repair->repairProgress()); }
    void mediaRepairDidFinished(QVMediaRepair* repair) override
    {
        // Linux keeps no settable birth time, so the copy keeps its own.
        IM_Logger::share().logInfo("Running in MediaLoaderCtr,'makeRepaireKeepsOriginalFileCreationDate': %s keeps "
                                   "its own creation date",
                                   qUtf8Printable(repair->dstFilePath()));
    }

private:
    std::function<void(double)> m_progress;
};

} // namespace

QString MediaLoaderCtr::getTmpVOBRepairPath()
{
    const QString folder = AppPaths::cacheDir() + QLatin1Char('/') + DefaultVOBRepairPath;
    AppPaths::makePrivateFolder(folder);
    return folder;
}

QString MediaLoaderCtr::getRepairVOBPath(const QString& source)
{
    // The copy mirrors the source's whole absolute path below the repair folder, so files of the
    // same name on two discs do not meet: /media/a/VTS_01_1.VOB lands in
    // <folder>/media/a/VTS_01_1.VOB. The cleaned path brings its own leading slash, and ".." parts
    // are folded before the two are joined.
    const QString copy = getTmpVOBRepairPath() + QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString parent = QFileInfo(copy).absolutePath();
    if (!QFileInfo(parent).isDir()) {
        AppPaths::makePrivateFolder(parent);
        IM_Logger::share().logDebug("create source path:%s", qUtf8Printable(parent));
    }
    IM_Logger::share().logInfo("get temp sourcePath %s", qUtf8Printable(copy));
    return copy;
}

namespace {

// Beside each copy: the size and modification time (ms since the epoch) its source had.
const QString kRepairRecordSuffix = QStringLiteral(".source");

// A source of 1024 bytes changed at 5000 ms gives "1024 5000" and a line end. The text is compared
// as a whole, so a change of size or of time is enough to outdate a copy.
QString sourceStamp(const QString& source)
{
    const QFileInfo info(source);
    if (!info.isFile()) {
        return {};
    }
    return QStringLiteral("%1 %2\n").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

void removeCopy(const QString& copy)
{
    QFile::remove(copy);
    QFile::remove(copy + kRepairRecordSuffix);
}

// Copies of this run's items: a copy stays while one of them lives. GUI thread.
QHash<QString, QList<std::weak_ptr<IM_MediaItem>>>& copiesInUse()
{
    // Weak pointers keep this table from prolonging an item's life; an item counts as a user until
    // its last owner lets go.
    static QHash<QString, QList<std::weak_ptr<IM_MediaItem>>> copies;
    return copies;
}

// Every copy under the repair folder for which `remove` answers yes goes, with its record;
// folders left empty go too.
void removeRepairCopies(const std::function<bool(const QFileInfo&)>& remove)
{
    // Built here instead of through getTmpVOBRepairPath, which would create the folder just to
    // find it empty.
    const QString folder = AppPaths::cacheDir() + QLatin1Char('/') + DefaultVOBRepairPath;
    if (!QFileInfo(folder).isDir()) {
        return;
    }
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo copy(files.next());
        // Records are passed over because removeCopy takes them along with their copy.
        if (!copy.fileName().endsWith(kRepairRecordSuffix) && remove(copy)) {
            IM_Logger::share().logInfo("removed the repaired copy %s", qUtf8Printable(copy.filePath()));
            removeCopy(copy.filePath());
        }
    }
    // The folders are gathered before the first one is removed, so the iterator does not walk a
    // tree that changes under it.
    QStringList folders;
    QDirIterator dirs(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext()) {
        folders << dirs.next();
    }
    // Deepest first, so a folder is empty when its turn comes.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& each : folders) {
        // rmdir refuses a folder that still holds something, which is what keeps the folders of
        // the remaining copies.
        QDir().rmdir(each);
    }
}

} // namespace

// On false the batch goes on with the source path: without its record, replaceRepairedMediaFiles
// would not accept the copy on the next run either.
bool MediaLoaderCtr::recordRepairSource(const QString& source, const QString& copy)
{
    QString error;
    if (!AtomicFile::write(copy + kRepairRecordSuffix, sourceStamp(source).toUtf8(), &error)) {
        IM_Logger::share().logError("the repaired copy %s cannot note its source: %s", qUtf8Printable(copy),
                                    qUtf8Printable(error));
        return false;
    }
    return true;
}

void MediaLoaderCtr::noteRepairCopiesInUse(const QList<std::shared_ptr<IM_MediaItem>>& items)
{
    // The closing slash keeps a neighbouring folder whose name merely starts the same from
    // matching.
    const QString folder = getTmpVOBRepairPath() + QLatin1Char('/');
    for (const auto& item : items) {
        if (item && item->mediaPath().startsWith(folder)) {
            copiesInUse()[item->mediaPath()] << item;
        }
    }
}

void MediaLoaderCtr::removeUnusedRepairCopies()
{
    removeRepairCopies([](const QFileInfo& copy) {
        // A path nobody registered yields an empty list, for which none_of is true, so such copies
        // go as well. With two users, one expired, the copy stays. The lookup is by text, so
        // mediaPath() and the iterator's path must be spelled alike.
        const auto users = copiesInUse().value(copy.filePath());
        return std::none_of(users.begin(), users.end(), [](const auto& user) { return !user.expired(); });
    });
}

void MediaLoaderCtr::removeRepairCopiesOlderThan(int days)
{
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-days);
    // The age is that of the copy, not of its source: with 30 days, a copy written 29 days ago
    // stays.
    removeRepairCopies([&oldest](const QFileInfo& copy) { return copy.lastModified() < oldest; });
}

// Swaps in the copies that are still current and returns the indexes of the files left to repair.
// For three paths where the first has a current copy, the second is of no repairable type and the
// third has no copy, the answer is {2}. The indexes hold for this very list, so it must not be
// reordered before the batch has used them.
QList<int> MediaLoaderCtr::replaceRepairedMediaFiles(QStringList& paths)
{
    const QStringList allowed = QVMediaRepair::allowedFileTypes();
    QList<int> positions;
    for (int i = 0; i < paths.size(); ++i) {
        if (!allowed.contains(QFileInfo(paths.at(i)).suffix().toLower())) {
            continue;
        }
        const QString copy = getRepairVOBPath(paths.at(i));
        const QFileInfo info(copy);
        QFile record(copy + kRepairRecordSuffix);
        // A record that is missing or cannot be read counts as outdated, which leads to a new
        // repair.
        const bool current =
            record.open(QIODevice::ReadOnly) && QString::fromUtf8(record.readAll()) == sourceStamp(paths.at(i));
        if (info.isFile() && info.size() > 0 && current) {
            paths[i] = copy;
            continue;
        }
        if (info.exists()) {
            // A copy left empty by an interrupted run, or made of a source that changed since, is
            // no copy of it.
            removeCopy(copy);
        }
        positions << i;
    }
    return positions;
}

// Adds the current file's share to the part already done. With 4 files, 2 of them done (base 50)
// and the third at 40 percent, the bar shows 40 / 4 + 50 = 60. A count of 0 returns the percentage
// itself and avoids the division.
double MediaLoaderCtr::repairProgressValue(double percent, uint32_t totalCount, int32_t totalProgress)
{
    if (totalCount == 0) {
        return percent;
    }
    return percent * 100.0 / (double(totalCount) * 100.0) + totalProgress;
}

void MediaLoaderCtr::setVOBRepairer(VOBRepairer repairer)
{
    // Holds for the whole process; an empty function brings back the QVMediaRepair job.
    customRepairer() = std::move(repairer);
}

void MediaLoaderCtr::doRepairVOBFileOnMainProgress(double percent)
{
    // Worked out on the calling thread, before the update is posted, so a base raised for the next
    // file cannot change a value still waiting in the event loop.
    const double value = repairProgressValue(percent, g_iVobTotalCount, g_iVobTotalProgress);
    QPointer<MediaLoaderCtr> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, value] {
            if (self && self->m_window) {
                self->m_progress->setDoubleValue(value);
            }
        },
        Qt::AutoConnection);
}

void MediaLoaderCtr::showVOBRepairAlert(QStringList collection, const QList<int>& positions)
{
    if (m_window) {
        m_lblStartTitle->setText(localized("Repairing files..."));
        m_lblStartTitle->show();
        m_lblImportTitle->hide();
        m_lblMediaTitle->hide();
        m_closeBtn->show();
        m_closeBtn->setEnabled(true);
        m_progress->stopAnimation();
        if (m_parentWnd && m_window->parentWidget() != m_parentWnd) {
            // setParent without flags would reset the window flags, so the current ones are handed
            // back in.
            m_window->setParent(m_parentWnd, m_window->windowFlags());
        }
        m_window->setWindowModality(Qt::WindowModal);
        m_window->open();
    }
    // From here until repairBatchEnded, cancelButtonClick stops the repair instead of a load.
    m_vobRepairing = true;
    m_vobRepairCanceled = false;
    g_iVobTotalCount = 0;
    g_iVobTotalProgress = 0;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier batch is
    // joined first.
    joinRepairThread();
    QPointer<MediaLoaderCtr> self(this);
    // The list is the batch's own until it hands it back on the GUI thread.
    m_repairThread = std::thread([this, self, collection = std::move(collection), positions]() mutable {
        g_iVobTotalCount = static_cast<uint32_t>(positions.size());
        int done = 0;
        for (int position : positions) {
            // A cancel ends the repairs, not the run: the files left over keep their source paths
            // and the list is still handed back for loading.
            if (m_vobRepairCanceled) {
                break;
            }
            const QString source = collection.at(position);
            const QString destination = getRepairVOBPath(source);
            // Called from the batch's thread, this is queued, so the signal is emitted on the
            // loader's own thread.
            QMetaObject::invokeMethod(this, [this, position] { emit repairFileStarted(position); });
            doRepairVOBFileOnMainProgress(0);
            IM_Logger::share().logInfo("doRepairVOB begin %s -- %s", qUtf8Printable(source),
                                       qUtf8Printable(destination));
            bool ok = false;
            auto progress = [this](double p) { doRepairVOBFileOnMainProgress(p); };
            if (customRepairer()) {
                ok = customRepairer()(source, destination, progress, m_vobRepairCanceled);
            } else {
                auto job = QVMediaRepair::mediaRepairWithSrcFilePath(source, destination);
                // The job reports to a relay on this stack frame, which is why the thread waits
                // here until the job is done.
                RepairProgressRelay relay(progress);
                job->setDelegate(&relay);
                {
                    // Published under the lock, because the Cancel button and the destructor reach
                    // for the job from the GUI thread.
                    std::lock_guard lock(m_repairMutex);
                    m_mediaRepair = job;
                }
                // A cancel that came before the job was published found nothing to stop, but it
                // had set the flag first, so the job is not started.
                if (!m_vobRepairCanceled) {
                    job->startRepair();
                    job->waitUntilDone();
                }
                ok = job->state() == kMediaRepairStateOK;
                std::lock_guard lock(m_repairMutex);
                m_mediaRepair.reset();
            }
            IM_Logger::share().logInfo("doRepairVOB end");
            // All three must hold; otherwise the entry keeps its source path and the damaged file
            // itself is loaded.
            if (ok && QFileInfo::exists(destination) && recordRepairSource(source, destination)) {
                collection[position] = destination;
            }
            ++done;
            // Failed files count as done too. The division drops the rest: three files give 33, 66
            // and 100.
            g_iVobTotalProgress = static_cast<int32_t>(done * 100 / static_cast<int>(g_iVobTotalCount));
        }
        // Queued to the loader's thread, since repairBatchEnded joins this one and a thread cannot
        // join itself.
        QMetaObject::invokeMethod(
            this, [this, collection] { repairBatchEnded(collection); }, Qt::QueuedConnection);
    });
}

void MediaLoaderCtr::repairBatchEnded(QStringList collection)
{
    // By now the batch has nothing left but to return, so the wait is short. The flag is cleared
    // after it, which turns the Cancel button back to stopping loads.
    joinRepairThread();
    m_vobRepairing = false;
    IM_Logger::share().logDebug("end sheet VOB");
    hideProgressSheet();
    performLoadFiles(collection);
}

void MediaLoaderCtr::joinRepairThread()
{
    if (m_repairThread.joinable()) {
        m_repairThread.join();
    }
}

// Replaces each "qsv" path by the output of a helper program lying beside the application. Where
// the program is not executable or does not end with exit code 0, the path stays as it was.
void MediaLoaderCtr::Flarnix(QStringList& paths)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/Flarnix");
    for (QString& path : paths) {
        if (QFileInfo(path).suffix().toLower() != QLatin1String("qsv")) {
            continue;
        }
        if (!QFileInfo(tool).isExecutable()) {
            continue;
        }
        const QString output = AppPaths::cacheDir() + QLatin1Char('/') + kQSVTempFolder +
                               QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        // An output that already exists is used without running the program again.
        if (QFileInfo::exists(output)) {
            path = output;
            continue;
        }
        AppPaths::makePrivateFolder(QFileInfo(output).absolutePath());
        QProcess process;
        process.start(tool, {QStringLiteral("-src"), path, QStringLiteral("-dst"), output});
        // Waits without a time limit, so the calling thread stands still for as long as the
        // program runs.
        if (process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
            path = output;
        }
    }
}
