/*
 * Runs thumbnail jobs one at a time: a new job becomes the current one when the queue is idle and
 * otherwise waits. Starting a job sets the busy flag and a 15-second timer, and either a reported
 * capture or the timeout clears both. A good capture is passed to the registered lists and the
 * next waiting job is taken; a timeout or a bad capture goes to the retry branch of the same
 * selection method. The flag, the current job and the timer are shared by all these steps, so the
 * order in which they are reset matters.
 */
#include "DataModule/Download/Controller/ThumbnailServerWraper.h"

#include "Basterra/IM_Logger.h"
#include "Basterra/LoggedValue.h"
#include "Platform/MainQueue.h"

#include <QFileInfo>

// The instance is never deleted, so its destructor does not run at exit, when the application
// object may be gone.
ThumbnailServerWraper& ThumbnailServerWraper::share()
{
    static ThumbnailServerWraper* instance = new ThumbnailServerWraper;
    return *instance;
}

ThumbnailServerWraper::ThumbnailServerWraper(QObject* parent) : QObject(parent)
{
    m_timerFactory = [](QObject* owner) { return new QTimer(owner); };
}

ThumbnailServerWraper::~ThumbnailServerWraper()
{
    stopProcess();
    stopThumbnailTimer();
    m_arrThumbnail.clear();
}

void ThumbnailServerWraper::setMediaFilePathForThumbnail(const QString& path, int32_t videoID, bool priority,
                                                         int32_t typeID)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return;
    }
    // A waiting job has 0 tries; one started at once is set to 1 below.
    Job job{videoID, path, typeID, 0};
    if (m_blThumbnailing) {
        if (priority) {
            // The latest priority job goes first: with A and B waiting, adding C and then D with
            // priority gives D, C, A, B.
            m_arrThumbnail.push_front(job);
        } else {
            m_arrThumbnail.push_back(job);
        }
        return;
    }
    job.tries = 1;
    m_thumbnaliingDic = job;
    connectThumbnailProcessToStart();
}

void ThumbnailServerWraper::DownloadingFileForThumbnail(const QString& path, int32_t videoID, bool priority)
{
    setMediaFilePathForThumbnail(path, videoID, priority, TypeDownloading);
}

void ThumbnailServerWraper::DownloadedFileForThumbnail(const QString& path, int32_t videoID, bool priority)
{
    setMediaFilePathForThumbnail(path, videoID, priority, TypeDownloaded);
}

void ThumbnailServerWraper::connectThumbnailProcessToStart()
{
    // The process would be handed the job here; none is ever started (establishConnection).
    m_blThumbnailing = true;
    startThumbnailTimer();
}

void ThumbnailServerWraper::startThumbnailTimer()
{
    // A running timer is kept, not restarted, so callers stop the old one first to give a job its
    // full time.
    if (m_timer) {
        return;
    }
    // The factory must return a timer, as it is used at once.
    m_timer = m_timerFactory(this);
    m_timer->setInterval(kTimeoutMs);
    connect(m_timer, &QTimer::timeout, this, &ThumbnailServerWraper::doThumbnailtimeOut);
    m_isTimeout = false;
    m_timer->start();
}

void ThumbnailServerWraper::stopThumbnailTimer()
{
    if (m_timer) {
        m_timer->stop();
        // This can run inside the timer's own timeout signal, where deleting the sender directly
        // would be unsafe. Clearing the pointer right away lets a new timer be made before the old
        // one is gone.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
}

void ThumbnailServerWraper::doThumbnailtimeOut()
{
    m_blThumbnailing = false;
    stopThumbnailTimer();
    // Set before the selection, because a restart sets it back to false; it stays true when
    // nothing was started.
    m_isTimeout = true;
    selectVideoToThumbnail(false);
    IM_Logger::share().logInfo("doThumbnailtimeOut");
}

void ThumbnailServerWraper::selectVideoToThumbnail(bool next)
{
    if (m_arrThumbnail.empty()) {
        return;
    }
    if (next) {
        while (!m_arrThumbnail.empty()) {
            Job job = m_arrThumbnail.front();
            m_arrThumbnail.pop_front();
            m_thumbnaliingDic = job;
            // The file was there when the job was queued but may have gone since; such jobs are
            // dropped and the next is tried.
            if (QFileInfo::exists(job.videoPath)) {
                connectThumbnailProcessToStart();
                return;
            }
        }
        return;
    }
    if (!m_thumbnaliingDic) {
        return;
    }
    // A job started with 1 try is restarted as 2 and 3; the call after that starts nothing.
    if (m_thumbnaliingDic->tries >= kMaxTries) {
        stopProcess();
        establishConnection();
        return;
    }
    ++m_thumbnaliingDic->tries;
    IM_Logger::share().logInfo("==>> starting Thumbnail try time = %d", int(m_thumbnaliingDic->tries));
    if (QFileInfo::exists(m_thumbnaliingDic->videoPath)) {
        connectThumbnailProcessToStart();
    }
}

void ThumbnailServerWraper::thumbnailDidConnected(const QString& serverName)
{
    m_serverName = serverName;
    IM_Logger::share().logInfo("thumbnail child process sever name = %s", qUtf8Printable(serverName));
}

void ThumbnailServerWraper::thumbnailDidCapturedTo(const QString& thumbnailPath, const QString& videoPath)
{
    // The strings are captured by value, so they outlive the caller's arguments until the GUI
    // thread runs this.
    MainQueue::async([this, thumbnailPath, videoPath] { finishCapture(thumbnailPath, videoPath); });
}

void ThumbnailServerWraper::finishCapture(const QString& thumbnailPath, const QString& videoPath)
{
    // The timer and the flag are reset before any selection; with the old timer still set, the
    // next job would get none of its own.
    stopThumbnailTimer();
    m_blThumbnailing = false;
    if (thumbnailPath.isEmpty() || !QFileInfo::exists(thumbnailPath) || !m_thumbnaliingDic) {
        selectVideoToThumbnail(false);
        return;
    }
    // A copy, because a delegate that queues a job from its callback can replace the current one.
    const Job job = *m_thumbnaliingDic;
    if (job.typeID == TypeDownloading) {
        if (m_downloadingDelegate) {
            m_downloadingDelegate->getThumbnailPath(thumbnailPath, videoPath, job.videoID, job.typeID);
        }
    } else {
        for (ThumbnailServerWraperDelegate* delegate :
             {m_downloadedDelegate, m_recordDelegate, m_converterDelegate, m_transferDelegate}) {
            if (delegate) {
                delegate->getThumbnailPath(thumbnailPath, videoPath, job.videoID, job.typeID);
            }
        }
    }
    selectVideoToThumbnail(true);
}

// The current job has already left the queue, so its path gives -1 unless the first waiting job
// has the same path.
int32_t ThumbnailServerWraper::videoPathForID(const QString& path) const
{
    return !m_arrThumbnail.empty() && m_arrThumbnail.front().videoPath == path ? m_arrThumbnail.front().videoID : -1;
}

int32_t ThumbnailServerWraper::videoPathForTypeID(const QString& path) const
{
    return !m_arrThumbnail.empty() && m_arrThumbnail.front().videoPath == path ? m_arrThumbnail.front().typeID : -1;
}

void ThumbnailServerWraper::terminateThumbnailProc()
{
    // No process runs here; with one, the two download lists would stop hearing it first.
}

// Clears only the busy flag; the timer and the current job stay, which is why the destructor stops
// the timer separately.
void ThumbnailServerWraper::stopProcess()
{
    m_blThumbnailing = false;
}
