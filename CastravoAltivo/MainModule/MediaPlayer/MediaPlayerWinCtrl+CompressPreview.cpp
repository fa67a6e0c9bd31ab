/*
 * Converts a short sample of an item with the chosen compression settings and plays it in the
 * player window. previewCompressItem starts the conversion and then blocks in a nested event loop;
 * task reports go through the relay to the main queue, where flushTask turns the task's state into
 * a message or starts playback. m_convertTask names the current task and is emptied before a task
 * is cancelled, so late reports of the old one are dropped.
 */
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"

#include "Basterra/IM_Logger.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/QVHoverButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "MainModule/MediaPlayer/MediaPlayerStreamEngine.h"
#include "MainModule/MediaPlayer/MediaPlayerWinCtrlRelays.h"
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/IM_ConvertTask.h"
#include "Velmora/Velmora.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>

namespace {

// The samples' folder: private to this user (0700), one per process, removed at quit.
QTemporaryDir* previewFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    // A folder that could not be made is not kept for good: the next call tries again. Callers get
    // null on failure.
    if (!folder || !folder->isValid()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/previewTmp-XXXXXX"));
    }
    return folder->isValid() ? folder.get() : nullptr;
}

} // namespace

// ---- task reports

void MediaPlayerWinCtrl::TaskRelay::mediaConvertStartTask(IM_ConvertTask&)
{
    // The start is only logged, since startConverter calls flushTask itself right after starting.
    IM_Logger::share().logInfo("Running in mediaConvertStartTask......");
}

void MediaPlayerWinCtrl::TaskRelay::flush(IM_ConvertTask& task)
{
    // Kept only as an address to compare, never dereferenced, because the task may be gone when
    // the queued block runs. The QPointer covers the window in the same way.
    const IM_ConvertTask* sender = &task;
    QPointer<MediaPlayerWinCtrl> window = m_window;
    MainQueue::async([window, sender] {
        // A report of a task the window has already replaced changes nothing.
        if (window && window->m_convertTask.get() == sender) {
            window->flushTask();
        }
    });
}

void MediaPlayerWinCtrl::TaskRelay::mediaConvertEndTask(IM_ConvertTask& task)
{
    flush(task);
}

void MediaPlayerWinCtrl::TaskRelay::mediaConvertCanceledTask(IM_ConvertTask& task)
{
    IM_Logger::share().logInfo("Running in %s,'%s'", "MediaPlayerWinCtrl", "mediaConvertCanceledTask");
    flush(task);
}

// ---- the preview

std::pair<double, double> MediaPlayerWinCtrl::compressSampleRange(double trimBegin, double trimLength)
{
    double begin = trimBegin;
    double length = trimLength;
    // Skips the opening when there is room: moved to 10, a 20 second sample ends at 30, still
    // inside a trim that is longer than 30. So (0, 120) gives (10, 20), (0, 25) gives (0, 20), and
    // (60, 12) is unchanged.
    if (begin < 5.0 && length > 30.0) {
        begin = 10.0;
    }
    if (length > 20.0) {
        length = 20.0;
    }
    return {begin, length};
}

void MediaPlayerWinCtrl::previewCompressItem(const std::shared_ptr<IM_MediaItem>& item, const QVariantMap& compressDic)
{
    if (!item) {
        return;
    }
    m_previewMode = true;
    m_effectPlayerMode = false;
    bringToFront();
    m_listDelegate = nullptr;
    resetMPlayer();
    if (m_streamEngine) {
        m_streamEngine->stop();
    }
    m_window->setWindowTitle(QFileInfo(item->dstName()).completeBaseName());
    m_converterBox->setGeometry(m_backgroundView->geometry());
    m_converterLabel->setGeometry(m_converterBox->rect());
    m_converterBox->show();
    m_converterBox->raise();
    // Must come before the loop, as exec() does not return while the preview is open.
    startConverter(item, compressDic);
    // Runs until the window closes.
    QEventLoop loop;
    m_modalLoop = &loop;
    m_window->setWindowModality(Qt::ApplicationModal);
    // A window that is not on screen has no closing to end the loop, so the loop is not entered.
    if (m_window->isVisible()) {
        loop.exec();
    }
    m_window->setWindowModality(Qt::NonModal);
}

void MediaPlayerWinCtrl::startConverter(const std::shared_ptr<IM_MediaItem>& item, const QVariantMap& compressDic)
{
    if (m_convertTask) {
        // The member is emptied first, so the cancel's own report no longer matches in
        // TaskRelay::flush and cannot change the new preview's message.
        std::shared_ptr<IM_ConvertTask> old = std::exchange(m_convertTask, nullptr);
        old->syncCancel();
    }
    // The earlier sample goes with its task.
    if (!m_samplePath.isEmpty()) {
        QFile::remove(std::exchange(m_samplePath, QString()));
    }
    QTemporaryDir* folder = previewFolder();
    if (!folder) {
        IM_Logger::share().logError("no private folder for the compression sample");
        becomeFailedState();
        return;
    }
    // The compression settings and the sample's trim go into a copy; the caller's item keeps its
    // own.
    m_converterMediaItem = item->copy();
    static uint64_t serial = 0;
    const QString name = QFileInfo(m_converterMediaItem->dstName()).fileName();
    // The serial keeps repeated previews of one item apart, as in 1-clip.mp4 and 2-clip.mp4.
    // fileName() drops any directories, so the sample lies directly in the folder.
    m_samplePath = folder->filePath(QStringLiteral("%1-%2").arg(++serial).arg(name));
    MediaItemExtended::applyCompressionInfo(*m_converterMediaItem, compressDic);
    const auto [begin, length] =
        compressSampleRange(m_converterMediaItem->trimBegin(), m_converterMediaItem->trimLength());
    m_converterMediaItem->setTrimBegin(begin);
    m_converterMediaItem->setTrimLength(length);
    // One relay serves every later task of this window, which is why flush has to compare the
    // sender.
    if (!m_taskRelay) {
        m_taskRelay = std::make_shared<TaskRelay>(this);
    }
    m_convertTask = Velmora::createConvertTask(m_converterMediaItem, m_samplePath, m_taskRelay, true);
    if (!m_convertTask) {
        becomeFailedState();
        return;
    }
    m_convertTask->setHttpMp4Repair(false);
    m_convertTask->setExportToiTunes(false);
    m_convertTask->start();
    // Shows the state at once instead of waiting for the first report.
    flushTask();
}

void MediaPlayerWinCtrl::flushTask()
{
    if (!m_convertTask) {
        return;
    }
    switch (m_convertTask->state()) {
    case ConvertTaskStateWaiting:
    case ConvertTaskStateConverting:
    // A cancelled task shows the waiting message, not the failure one. States not listed leave the
    // box as it is.
    case ConvertTaskStateCancelled:
        becomePrepareState();
        break;
    case ConvertTaskStateFailed:
        becomeFailedState();
        break;
    case ConvertTaskStateSucceeded:
        becomeSuccessState();
        break;
    default:
        break;
    }
}

void MediaPlayerWinCtrl::becomePrepareState()
{
    m_converterLabel->setText(tr("Converting, please wait") + QStringLiteral("..."));
    // The colour is set as well as the text because becomeFailedState may have left the highlight
    // colour on the label.
    QPalette palette = m_converterLabel->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    m_converterLabel->setPalette(palette);
}

void MediaPlayerWinCtrl::becomeFailedState()
{
    m_converterLabel->setText(tr("Conversion failed, please reset the size and try again."));
    QPalette palette = m_converterLabel->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::controlTextHighlightColor());
    m_converterLabel->setPalette(palette);
}

void MediaPlayerWinCtrl::becomeSuccessState()
{
    // Relies on flushTask's check that m_convertTask is not null.
    playItemWithDevice(MediaPlayerItem::playItemWithFilePath(m_convertTask->outputFile(), {}), nullptr);
    // Set after the play call, so the flag holds whatever that call did to it.
    m_previewMode = true;
    removeMaskView();
    // Readies the hidden label for the next preview.
    becomePrepareState();
}

void MediaPlayerWinCtrl::removeMaskView()
{
    m_converterBox->hide();
}

QString MediaPlayerWinCtrl::converterText() const
{
    // isVisible() is also false while the window itself is hidden, so the text is then empty.
    return m_converterBox->isVisible() ? m_converterLabel->text() : QString();
}

bool MediaPlayerWinCtrl::cancelConverter()
{
    if (!m_convertTask) {
        return true;
    }
    // States ordered after Paused count as finished, so the task is dropped without asking.
    if (m_convertTask->state() > ConvertTaskStatePaused) {
        removeMaskView();
        std::exchange(m_convertTask, nullptr)->syncCancel();
        return true;
    }
    // Only answer 1 confirms. Any other keeps the task running, and false tells the caller that
    // nothing was cancelled.
    if (m_questionBox(tr("Are you sure you want to cancel converting?"), QString(), tr("Cancel"), tr("No")) != 1) {
        return false;
    }
    std::exchange(m_convertTask, nullptr)->syncCancel();
    removeMaskView();
    return true;
}
