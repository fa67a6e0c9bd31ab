#include "Velmora/VelmoraConvertTask.h"

#include "Basterra/IM_Logger.h"
#include "Platform/MainQueue.h"
#include "Platform/PlacedFile.h"
#include "Questrel/IM_MediaItem.h"
#include "Velmora/ConvertJobBuilder.h"
#include "Velmora/ConvertOutputClaims.h"
#include "Velmora/ConvertThreadSplit.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/TranscodeControl.h"
#include "Velmora/TranscodePipeline.h"
#include "Velmora/WorkerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr auto kSyncCancelLimit = std::chrono::seconds(5);

} // namespace

VelmoraConvertTask::VelmoraConvertTask(std::shared_ptr<IM_MediaItem> item, const QString& outputFile, bool useProcess)
    : m_item(std::move(item)), m_outputFile(outputFile), m_control(std::make_unique<TranscodeControl>()),
      m_useProcess(useProcess)
{
}

VelmoraConvertTask::~VelmoraConvertTask()
{
    ConvertOutputClaims::forget(static_cast<IM_ConvertTask*>(this));
    if (m_process) {
        // A run cut short by the task's end leaves no temporary file. The worker's QProcess
        // belongs to the GUI thread; it is stopped there.
        auto stop = [process = m_process.release(), temporaryFile = m_temporaryFile, folder = m_temporaryFolder] {
            const bool running = !process->isFinished();
            delete process;
            if (running) {
                QFile::remove(temporaryFile);
                if (!folder.isEmpty()) {
                    QDir(folder).removeRecursively();
                }
            }
        };
        if (MainQueue::isMainThread()) {
            stop();
        } else {
            MainQueue::async(stop);
        }
    }
    // Only reached once no posted message holds the task, so the worker is done or being stopped.
    m_control->cancel();
    if (m_worker.joinable()) {
        if (m_worker.get_id() == std::this_thread::get_id()) {
            m_worker.detach();
        } else {
            m_worker.join();
        }
    }
}

QString VelmoraConvertTask::errorText() const
{
    QMutexLocker lock(&m_errorMutex);
    return m_error;
}

void VelmoraConvertTask::start()
{
    const int32_t state = m_state.load();
    if (state == ConvertTaskStatePausedWaiting || state == ConvertTaskStatePaused) {
        resume();
        if (m_state.load() != ConvertTaskStateNotStarted) {
            return;
        }
        // Paused while still queued: resumed, it now starts.
    }
    if (m_state.load() != ConvertTaskStateNotStarted) {
        return;
    }
    if (!ConvertOutputClaims::start(static_cast<IM_ConvertTask*>(this), m_outputFile)) {
        const QString clash = QStringLiteral("Another conversion in the queue writes this file.");
        IM_Logger::share().logError("Conversion to %s cannot start: %s", qUtf8Printable(m_outputFile),
                                    qUtf8Printable(clash));
        m_state = ConvertTaskStateWaiting;
        post(Message::Start);
        finish(ConvertTaskStateFailed, clash);
        return;
    }
    // The item is read here, once; later edits do not reach the running task.
    ConvertJobBuilder::Options options;
    options.supportMetadata = supportMetadata();
    options.exportSubtitles = exportSubtitle();
    options.accelerateDisabled = accelerateDisabled();
    options.httpMp4Repair = httpMp4Repair();
    QString error = QStringLiteral("There is no media item to convert.");
    std::optional<ConvertJob> job =
        m_item ? ConvertJobBuilder::build(*m_item, m_outputFile, options, &error) : std::nullopt;
    m_state = ConvertTaskStateWaiting;
    post(Message::Start);
    if (!job) {
        IM_Logger::share().logError("Conversion to %s cannot start: %s", qUtf8Printable(m_outputFile),
                                    qUtf8Printable(error));
        finish(ConvertTaskStateFailed, error);
        return;
    }
    setIsSupportAccelerate(ConvertJobBuilder::supportsAcceleration(*job));
    if (job->threads <= 0) {
        const ConvertQueueLoad alone{1, 1, 0, ConvertThreadSplit::busyThreads()};
        job->threads = ConvertThreadSplit::encoderThreads(QThread::idealThreadCount(), queueLoad().value_or(alone));
    }
    m_heldThreads = job->threads;
    ConvertThreadSplit::take(m_heldThreads);
    m_started = true;
    m_counted = true;
    m_clock.start();
    m_temporaryFile = job->temporaryFile;
    if (m_useProcess) {
        startProcess(*job);
    } else {
        m_worker = std::thread([this, self = shared_from_this(), job = std::move(*job)] { work(job); });
    }
}

void VelmoraConvertTask::startProcess(const ConvertJob& job)
{
    WorkerProcess::Callbacks callbacks;
    callbacks.converting = [this](bool accelerated) {
        setIsAccelerate(accelerated);
        onConverting();
    };
    callbacks.progress = [this](double done, double total) { onProgress(done, total); };
    callbacks.fileDone = [this](int) { post(Message::FinishOneFile); };
    callbacks.finished = [this, job](TranscodePipeline::Result result, const QString& error) {
        ConvertJobBuilder::discard(job); // the job's private files are no longer needed
        complete(result, error, job.temporaryFile);
        // Released later: this runs inside the worker's own signal, which must not delete it.
        MainQueue::async([keep = std::move(m_runningSelf)] {});
    };
    m_process = std::make_unique<WorkerProcess>(std::move(callbacks));
    m_temporaryFolder = job.temporaryFolder;
    m_runningSelf = shared_from_this(); // a running task outlives its callers' references
    m_process->start(job);
}

void VelmoraConvertTask::pause()
{
    int32_t state = m_state.load();
    if (state != ConvertTaskStateNotStarted && state != ConvertTaskStateWaiting &&
        state != ConvertTaskStateConverting) {
        return;
    }
    post(Message::WillPause);
    m_control->setPaused(true);
    if (m_process) {
        m_process->pause();
    }
    m_pauseBegan = m_started ? m_clock.elapsed() : -1;
    const int32_t paused = state == ConvertTaskStateConverting ? ConvertTaskStatePaused : ConvertTaskStatePausedWaiting;
    // The worker may have moved 2 to 3 meanwhile; then the task is paused while converting.
    if (!m_state.compare_exchange_strong(state, paused) && state == ConvertTaskStateConverting) {
        m_state.compare_exchange_strong(state, ConvertTaskStatePaused);
    }
    post(Message::Progress);
}

void VelmoraConvertTask::resume()
{
    int32_t state = m_state.load();
    if (state != ConvertTaskStatePausedWaiting && state != ConvertTaskStatePaused) {
        return;
    }
    const int32_t running = state == ConvertTaskStatePaused ? ConvertTaskStateConverting
                            : m_started                     ? ConvertTaskStateWaiting
                                                            : ConvertTaskStateNotStarted;
    if (!m_state.compare_exchange_strong(state, running)) {
        return;
    }
    const qint64 began = m_pauseBegan.exchange(-1);
    if (began >= 0) {
        m_pausedMs += m_clock.elapsed() - began;
    }
    m_control->setPaused(false);
    if (m_process) {
        m_process->resume();
    }
    if (running != ConvertTaskStateNotStarted) {
        post(Message::Start); // one start per running stretch
    }
    post(Message::Progress); // one progress after each change of state
}

void VelmoraConvertTask::cancel()
{
    m_control->cancel();
    if (m_process) {
        m_process->cancel();
    }
    if (!m_started) {
        int32_t state = m_state.load();
        if (!isFinalConvertTaskState(state) && m_state.compare_exchange_strong(state, ConvertTaskStateCancelled)) {
            post(Message::End);
            post(Message::Canceled);
        }
    }
    // A running worker stops at its next packet and reports the cancel itself.
}

void VelmoraConvertTask::syncCancel()
{
    if (m_process && !MainQueue::isMainThread()) {
        // The worker process is steered from the GUI thread only; wait here for its end.
        MainQueue::async([self = shared_from_this()] { self->cancel(); });
        const auto deadline = std::chrono::steady_clock::now() + kSyncCancelLimit + std::chrono::seconds(1);
        while (!isStop() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
    }
    cancel();
    if (m_process) {
        m_process->waitForFinished(int(std::chrono::milliseconds(kSyncCancelLimit).count()));
        return;
    }
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) {
        std::unique_lock lock(m_runMutex);
        // The pipeline stops at its next packet; a worker stuck longer is left to finish on its own.
        if (m_runEnded.wait_for(lock, kSyncCancelLimit, [this] { return m_runDone; })) {
            lock.unlock();
            m_worker.join();
        }
    }
}

void VelmoraConvertTask::post(Message message)
{
    // The queued call keeps the task alive until it is delivered.
    MainQueue::async([self = shared_from_this(), message] { self->deliver(message); });
}

void VelmoraConvertTask::deliver(Message message)
{
    // A pause racing the run's end may have posted behind it; after the end only the cancel
    // notice may follow.
    if (m_endDelivered && message != Message::Canceled) {
        return;
    }
    if (message == Message::End) {
        m_endDelivered = true;
    }
    for (const auto& delegate : delegates()) {
        switch (message) {
        case Message::Start:
            delegate->mediaConvertStartTask(*this);
            break;
        case Message::Progress:
            delegate->mediaConvertProgressTask(*this);
            break;
        case Message::WillPause:
            delegate->mediaConvertWillPauseTask(*this);
            break;
        case Message::FinishOneFile:
            delegate->mediaConvertFinishOneFile(*this);
            break;
        case Message::End:
            delegate->mediaConvertEndTask(*this);
            break;
        case Message::Canceled:
            delegate->mediaConvertCanceledTask(*this);
            break;
        }
    }
}

void VelmoraConvertTask::work(ConvertJob job)
{
    TranscodePipeline::Callbacks callbacks;
    callbacks.converting = [this] { onConverting(); };
    callbacks.progress = [this](double done, double total) { onProgress(done, total); };
    callbacks.accelerated = [this](bool accelerated) { setIsAccelerate(accelerated); };
    callbacks.fileDone = [this](int) { post(Message::FinishOneFile); };
    QString error;
    const TranscodePipeline::Result result = TranscodePipeline::run(job, *m_control, callbacks, &error);
    ConvertJobBuilder::discard(job); // the job's private files are no longer needed
    complete(result, error, job.temporaryFile);
    std::lock_guard lock(m_runMutex);
    m_runDone = true;
    m_runEnded.notify_all();
}

void VelmoraConvertTask::onConverting()
{
    int32_t waiting = ConvertTaskStateWaiting;
    int32_t pausedWaiting = ConvertTaskStatePausedWaiting;
    if (!m_state.compare_exchange_strong(waiting, ConvertTaskStateConverting)) {
        m_state.compare_exchange_strong(pausedWaiting, ConvertTaskStatePaused);
    }
    post(Message::Progress); // one progress after each change of state
}

void VelmoraConvertTask::complete(TranscodePipeline::Result result, QString error, const QString& temporaryFile)
{
    const QByteArray temporary = QFile::encodeName(temporaryFile);
    if (result == TranscodePipeline::Result::Succeeded) {
        // One rename replaces an existing output, which stays intact until here, and only with the
        // file the worker wrote: a link or another user's file swapped in at its name is refused.
        QString why;
        if (!PlacedFile::place(temporaryFile, QFileInfo(m_outputFile).absoluteFilePath(), &why)) {
            error = QStringLiteral("The finished file could not be moved to its place (%1).").arg(why);
            result = TranscodePipeline::Result::Failed;
        }
    }
    if (result != TranscodePipeline::Result::Succeeded && !temporaryFile.isEmpty()) {
        std::remove(temporary.constData()); // what a failed, cancelled or killed run left behind
    }
    switch (result) {
    case TranscodePipeline::Result::Succeeded:
        finish(ConvertTaskStateSucceeded, {});
        break;
    case TranscodePipeline::Result::Cancelled:
        finish(ConvertTaskStateCancelled, {});
        break;
    case TranscodePipeline::Result::Failed:
        IM_Logger::share().logError("Conversion to %s failed: %s", qUtf8Printable(m_outputFile), qUtf8Printable(error));
        finish(ConvertTaskStateFailed, error);
        break;
    }
}

void VelmoraConvertTask::finish(ConvertTaskState state, const QString& error)
{
    ConvertOutputClaims::finish(static_cast<IM_ConvertTask*>(this), state == ConvertTaskStateSucceeded);
    if (m_counted.exchange(false)) {
        ConvertThreadSplit::giveBack(m_heldThreads);
    }
    {
        QMutexLocker lock(&m_errorMutex);
        m_error = error;
    }
    if (state == ConvertTaskStateSucceeded) {
        m_percent = 100;
    }
    m_remain = 0;
    m_state = state; // final before any end message is delivered
    post(Message::End);
    if (state == ConvertTaskStateCancelled) {
        post(Message::Canceled);
    }
}

void VelmoraConvertTask::onProgress(double done, double total)
{
    const qint64 now = m_clock.elapsed();
    if (now - m_lastReportMs < 250 || total <= 0.0) {
        return;
    }
    const qint64 activeMs = now - m_pausedMs;
    const double fraction = std::clamp(done / total, 0.0, 1.0);
    m_percent = std::min(99, int32_t(std::floor(100.0 * fraction)));
    if (activeMs > 0 && done > 0.0) {
        const double speed = done / (double(activeMs) / 1000.0);
        m_speed = m_speed <= 0.0 ? speed : 0.7 * m_speed + 0.3 * speed;
    }
    if (activeMs >= 2000 && fraction >= 0.01 && m_speed > 0.0) {
        m_remain = uint64_t(std::llround(std::max(0.0, total - done) / m_speed));
    }
    m_lastReportMs = now;
    post(Message::Progress);
}
