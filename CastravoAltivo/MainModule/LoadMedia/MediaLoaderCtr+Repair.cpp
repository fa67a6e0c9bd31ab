// Damaged disc files are repaired into the per-user cache before they are loaded.

#include "MainModule/LoadMedia/MediaLoaderCtr.h"

#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "MainModule/LoadMedia/LoadMediaConstants.h"
#include "Platform/AppPaths.h"
#include "Questrel/QVMediaRepair.h"
#include "Questrel/QVMediaRepairDelegate.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QProcess>

std::atomic<uint32_t> MediaLoaderCtr::g_iVobTotalCount{0};
std::atomic<int32_t> MediaLoaderCtr::g_iVobTotalProgress{0};

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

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
    const QString copy = getTmpVOBRepairPath() + QDir::cleanPath(QFileInfo(source).absoluteFilePath());
    const QString parent = QFileInfo(copy).absolutePath();
    if (!QFileInfo(parent).isDir()) {
        AppPaths::makePrivateFolder(parent);
        IM_Logger::share().logDebug("create source path:%s", qUtf8Printable(parent));
    }
    IM_Logger::share().logInfo("get temp sourcePath %s", qUtf8Printable(copy));
    return copy;
}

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
        if (info.isFile() && info.size() > 0) {
            paths[i] = copy;
            continue;
        }
        if (info.exists()) {
            // A copy left empty by an interrupted run is no copy.
            QFile::remove(copy);
        }
        positions << i;
    }
    return positions;
}

double MediaLoaderCtr::repairProgressValue(double percent, uint32_t totalCount, int32_t totalProgress)
{
    if (totalCount == 0) {
        return percent;
    }
    return percent * 100.0 / (double(totalCount) * 100.0) + totalProgress;
}

void MediaLoaderCtr::setVOBRepairer(VOBRepairer repairer)
{
    customRepairer() = std::move(repairer);
}

void MediaLoaderCtr::doRepairVOBFileOnMainProgress(double percent)
{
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
            m_window->setParent(m_parentWnd, m_window->windowFlags());
        }
        m_window->setWindowModality(Qt::WindowModal);
        m_window->open();
    }
    m_vobRepairing = true;
    m_vobRepairCanceled = false;
    g_iVobTotalCount = 0;
    g_iVobTotalProgress = 0;
    joinRepairThread();
    QPointer<MediaLoaderCtr> self(this);
    // The list is the batch's own until it hands it back on the GUI thread.
    m_repairThread = std::thread([this, self, collection = std::move(collection), positions]() mutable {
        g_iVobTotalCount = static_cast<uint32_t>(positions.size());
        int done = 0;
        for (int position : positions) {
            if (m_vobRepairCanceled) {
                break;
            }
            const QString source = collection.at(position);
            const QString destination = getRepairVOBPath(source);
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
                RepairProgressRelay relay(progress);
                job->setDelegate(&relay);
                {
                    std::lock_guard lock(m_repairMutex);
                    m_mediaRepair = job;
                }
                if (!m_vobRepairCanceled) {
                    job->startRepair();
                    job->waitUntilDone();
                }
                ok = job->state() == kMediaRepairStateOK;
                std::lock_guard lock(m_repairMutex);
                m_mediaRepair.reset();
            }
            IM_Logger::share().logInfo("doRepairVOB end");
            if (ok && QFileInfo::exists(destination)) {
                collection[position] = destination;
            }
            ++done;
            g_iVobTotalProgress = static_cast<int32_t>(done * 100 / static_cast<int>(g_iVobTotalCount));
        }
        QMetaObject::invokeMethod(
            this, [this, collection] { repairBatchEnded(collection); }, Qt::QueuedConnection);
    });
}

void MediaLoaderCtr::repairBatchEnded(QStringList collection)
{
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
        if (QFileInfo::exists(output)) {
            path = output;
            continue;
        }
        AppPaths::makePrivateFolder(QFileInfo(output).absolutePath());
        QProcess process;
        process.start(tool, {QStringLiteral("-src"), path, QStringLiteral("-dst"), output});
        if (process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
            path = output;
        }
    }
}
